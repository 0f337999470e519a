#pragma once

#include <QString>

// One message of the program's own: the caller fills in the properties, runs
// GetChoice (or GetAnswer) and reads the results afterwards.
//
// The alert text is "message;explanation" and the captions are separated by
// ";" as well; the first three captions become buttons, button 1 standing at
// the right. Button numbers count from 1; 0 or a number past the last button
// gives no button that role.
class AlertClass {
public:
    AlertClass() = default;
    virtual ~AlertClass() = default;
    AlertClass(const AlertClass&) = delete;
    AlertClass& operator=(const AlertClass&) = delete;

    // Beeps, shows the alert modally and returns when a button closed it.
    virtual void GetChoice(const QString& text, const QString& captions);
    // As GetChoice, without the beep, with a one-line answer field under the
    // text holding InputDefault (all selected) and taking at most limit
    // characters (0: no limit).
    virtual void GetAnswer(const QString& text, const QString& captions, qint32 limit);

    // The button pressed (from 1); written only by a button press.
    qint32 ChosenButton = 0;
    // Answer form: the field's text when a button was pressed, whichever it was.
    QString AnswerText;
    // "Note", "Caution" or "Stop" (A-Z case ignored) badges the icon.
    QString Type;
    QString InputDefault;
    qint32 DefaultButton = 0;
    qint32 CancelButton = 0;
    QString WinTitle;
    // 1 sets the last button apart at the left of the text column.
    qint32 ButtonSpacing = 0;
};
