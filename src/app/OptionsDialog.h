#pragma once
// Stand-in for the Options dialog until the real one lands; same interface.

#include <QDialog>
#include <QString>

namespace quill::page {
class TTemplateFile;
}

namespace quill::app {

struct TOptionValues {
    int DesignUnits = 1;
    int RecentFileCount = 0;
    QString DefaultSavePath;
    QString DefaultTemplateDir = QStringLiteral("Custom");
    QString DefaultTemplate = QStringLiteral("Custom");
};

class TFM_Options : public QDialog {
    Q_OBJECT
public:
    explicit TFM_Options(const page::TTemplateFile* templates, QWidget* parent = nullptr);
    bool Execute(TOptionValues& values);
};

} // namespace quill::app
