#pragma once
// The preview window: one page of the print job at a time, drawn by the page renderer at screen
// resolution, with a choice of zoom. It is made once and reused.

#include "page/Prompts.h"

#include <QDialog>
#include <QSize>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace quill::project {
class TProjectDocument;
}

namespace quill::page {

class TFM_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TFM_Preview(QWidget* parent = nullptr);

    // Sets the page field's range to the job's pages and shows page 1 at actual size; the window
    // is not shown (ShowJob does both). Every page shows `answers` in the prompted objects.
    void Prepare(project::TProjectDocument& doc, int firstSlot, const TPromptAnswers& answers = {});
    // Prepare, then show maximized and modal.
    void ShowJob(project::TProjectDocument& doc, int firstSlot, const TPromptAnswers& answers = {});

    // Draws page `page` at actual size and places it (the page field's handler).
    void RenderPage(int page);
    // The "View" list's scale for `item` with the current base size and scroll box.
    double ScaleFor(int item) const;

    QSize BaseSize() const { return m_baseSize; }

    // "&Setup ...": the main window's page setup command.
    std::function<void()> PageSetup;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void zoom(int item);
    void place();

    project::TProjectDocument* m_doc = nullptr;
    int m_firstSlot = 0;
    TPromptAnswers m_answers;
    QComboBox* m_scale;
    QSpinBox* m_page;
    QScrollArea* m_box;
    QWidget* m_sheet;
    QLabel* m_image;
    QFrame* m_shadow;
    QSize m_baseSize;
};

} // namespace quill::page
