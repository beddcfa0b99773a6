// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace vellora {

// A font with its colour, as the font dialog returns it.
struct ChosenFont {
    QFont Font;
    QColor Color;
};

// Every dialog and message box the window opens. The real one shows Qt's dialogs;
// tests put a scripted one here that answers and records instead.
class IUserDialogs {
public:
    virtual ~IUserDialogs() = default;
    // The chosen file, or nothing when the dialog was cancelled. Filters are Qt name
    // filters ("*.doc (*.doc)"), the first one selected.
    virtual std::optional<QString> OpenFileName(QWidget* Parent, const QStringList& Filters,
                                                const QString& InitialName) = 0;
    virtual std::optional<QString> SaveFileName(QWidget* Parent, const QStringList& Filters,
                                                const QString& InitialName) = 0;
    // OK and Cancel with the question icon, Cancel being the default; true for OK.
    virtual bool Confirm(QWidget* Parent, const QString& Text, const QString& Caption) = 0;
    virtual void Error(QWidget* Parent, const QString& Text, const QString& Caption) = 0;
    virtual void Information(QWidget* Parent, const QString& Text, const QString& Caption) = 0;
    virtual std::optional<ChosenFont> ChooseFont(QWidget* Parent, const ChosenFont& Initial) = 0;
};

// The dialogs a person sees.
IUserDialogs& QtUserDialogs();

} // namespace vellora
