#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace larkvault {

// A titled group of exclusive choices laid out in columns, chosen by index as the
// settings store them (KeyBitIdx, ModeIdx, ...). An index outside the choices means
// none is chosen. The language files reach the choices' texts through SetItem.
class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent = nullptr);

    int Count() const;
    QString Item(int index) const;
    void SetItem(int index, const QString& text);

    int ItemIndex() const;
    void SetItemIndex(int index);

signals:
    // A choice became the chosen one, by the user or by SetItemIndex.
    void ItemIndexChanged(int index);

private:
    QButtonGroup* m_buttons;
    QList<QRadioButton*> m_items;
};

}  // namespace larkvault
