/*
 * Holds a table model's column captions and lets a language file replace them one at a time
 * through setHeaderData.
 */
#include "ui/list/captioned_table_model.h"

#include <utility>

namespace larkvault {

TCaptionedTableModel::TCaptionedTableModel(QStringList captions, QObject* parent)
    : QAbstractTableModel(parent), m_captions(std::move(captions)) {}

bool TCaptionedTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                         int role) {
    // A caption is stored only if it is horizontal, in range, and set for the edit or display
    // role; the signal makes views repaint just that section.
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0 ||
        section >= m_captions.size()) {
        return false;
    }
    m_captions[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

QVariant TCaptionedTableModel::Caption(int section) const {
    return section >= 0 && section < m_captions.size() ? m_captions[section] : QVariant();
}

}  // namespace larkvault
