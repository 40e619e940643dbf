#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace larkvault {

// A table model whose column captions are texts the language files can replace.
class TCaptionedTableModel : public QAbstractTableModel {
public:
    TCaptionedTableModel(QStringList captions, QObject* parent);

    // The language files give the columns their captions.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

protected:
    // The caption of a column, or nothing outside the columns.
    QVariant Caption(int section) const;

private:
    QStringList m_captions;
};

}  // namespace larkvault
