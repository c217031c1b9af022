#pragma once
// The datasheet as a Qt table model: one model row per data row and one model column per data
// column. The header row of the datasheet is the view's horizontal header and the number column
// its vertical header, so model (r, c) is datasheet cell (c + 1, r + 1). Cells are read from the
// datasheet when the view asks for them; nothing is copied. A query's records come in as the view
// scrolls down to the last row shown (canFetchMore / fetchMore).

#include "data/Datasheet.h"
#include "data/LabelCheck.h"

#include <QAbstractTableModel>

namespace quill::data {

class TDatasheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDatasheetModel(QObject* parent = nullptr);

    void SetSheet(TDatasheet* sheet);
    TDatasheet* Sheet() const { return m_sheet; }
    void SetEditable(bool editable);
    // Cells the check refuses are painted and carry the reason as their tooltip; null: no check.
    void SetCheck(const TLabelCheck* check);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Shows the rows the datasheet has read since (by a find, a count, a lookup).
    void SyncRows();

    static constexpr int kFetchRows = 1024;

signals:
    // The database failed while records were being read; the rows read stay.
    void fetchFailed(const QString& message);

private:
    void sheetChanged();

    TDatasheet* m_sheet = nullptr;
    const TLabelCheck* m_check = nullptr;
    bool m_editable = true;
    bool m_writing = false; // a change of our own that the view already knows about
    int m_rows = 0;         // data rows the view has been told of
};

} // namespace quill::data
