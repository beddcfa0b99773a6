// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyleFactory>

#include "app/MainWindow.h"
#include "app/ToolIcons.h"
#include "app/WatermarkDialog.h"

namespace vellora {

// Sets up the toolkit, then the dialog and window, and runs the event loop until the program ends.
// QApplication comes first because widgets cannot exist without it; WaterMark is declared before
// Window, which uses it, and so outlives it.
int RunVellora(int Argc, char** Argv) {
    QApplication Application(Argc, Argv);
    QApplication::setApplicationName("vellora");
    QApplication::setDesktopFileName("example.vellora.Converter");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setWindowIcon(ApplicationIcon());

    WindowServices Services = DefaultWindowServices();
    TFrmSetWaterMark WaterMark(*Services.Dialogs);
    TFrmwordtopdf Window(WaterMark, Services);
    Window.show();

    const QStringList Arguments = QApplication::arguments();
    // Element 0 is the program itself. A relative name is resolved against the current folder
    // here.
    if (Arguments.size() > 1) Window.OpenSourceFile(QFileInfo(Arguments[1]).absoluteFilePath());
    return QApplication::exec();
}

} // namespace vellora
