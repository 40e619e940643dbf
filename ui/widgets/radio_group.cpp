/*
 * Lays radio buttons out in a grid and registers each in a QButtonGroup under its list index.
 * ItemIndex is therefore checkedId, which is -1 while nothing is ticked.
 */
#include "ui/widgets/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

namespace larkvault {

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(title, parent), m_buttons(new QButtonGroup(this)) {
    auto* grid = new QGridLayout(this);
    // Zero or negative columns count as one, so the grid arithmetic never divides by zero; five
    // items in two columns fill rows 0 to 2.
    const int perRow = std::max(columns, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        m_buttons->addButton(button, i);
        m_items.append(button);
        grid->addWidget(button, i / perRow, i % perRow);
    }
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // idToggled also fires for the button being unticked, so only the newly ticked one is
        // reported; clearing all reports nothing.
        if (checked) {
            emit ItemIndexChanged(id);
        }
    });
}

int TRadioGroup::Count() const {
    return static_cast<int>(m_items.size());
}

QString TRadioGroup::Item(int index) const {
    return index >= 0 && index < Count() ? m_items[index]->text() : QString();
}

void TRadioGroup::SetItem(int index, const QString& text) {
    if (index >= 0 && index < Count()) {
        m_items[index]->setText(text);
    }
}

int TRadioGroup::ItemIndex() const {
    return m_buttons->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < Count()) {
        m_items[index]->setChecked(true);
        return;
    }
    // An exclusive group never unticks its last choice by itself.
    m_buttons->setExclusive(false);
    for (QRadioButton* button : m_items) {
        button->setChecked(false);
    }
    m_buttons->setExclusive(true);
}

}  // namespace larkvault
