#pragma once

#include <QString>

// What the type-to-select timer needs of its list.
class BaseListboxInterface {
public:
    virtual ~BaseListboxInterface() = default;

    // Selects the row that matches the text typed so far and forgets that text.
    virtual void FindInitials() = 0;
    // The list's text, one row per line.
    virtual QString GetListText(bool selectedOnly, const QString& separator, bool allColumns) = 0;
};
