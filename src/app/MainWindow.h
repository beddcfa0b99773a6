// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ConvertPage.h"
#include "app/WindowPrompt.h"
#include "convert/ConversionJob.h"
#include "convert/WordGuard.h"
#include "platform/office/OfficeBridge.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace vellora {

class IUserDialogs;
class TFrmSetWaterMark;
class TOfficeWorker;
class TRadioGroup;
class TStatusProgress;

// What the window reaches outside itself; tests replace each part.
struct WindowServices {
    IUserDialogs* Dialogs = nullptr; // null: Qt's dialogs
    // The desktop's "open" for the home and help pages (platform/system ShellOpen).
    std::function<int(const std::string& Target, const std::string& Verb)> ShellOpen;
    // Makes the office for Word documents and presentations; empty means none.
    std::function<std::unique_ptr<IOfficeBridge>()> MakeOffice;
    WordProcessOps WordProcesses = SystemWordProcessOps();
    // The settings file; empty means GetSettingsFileName().
    std::string SettingsFile;
    // The kinds of source the window converts; null means SourceKinds(). A table
    // given here must outlive the window.
    const SourceKindTable* Kinds = nullptr;
};

// The real services: Qt's dialogs, xdg-open, our own LibreOffice.
WindowServices DefaultWindowServices();

// The main window: three pages (Word, presentation, picture) that each choose a
// source and a target PDF, one convert panel that moves to the page shown, and the
// progress in the status bar. Every control carries its name as its objectName.
//
// Convert checks the input and asks its questions here, on the GUI thread, then
// runs the conversion on the worker thread (TOfficeWorker); the window stays
// responsive, with Convert disabled until the conversion ends, whichever way.
class TFrmwordtopdf : public QMainWindow {
    Q_OBJECT

public:
    TFrmwordtopdf(TFrmSetWaterMark& WaterMark, WindowServices Services, QWidget* Parent = nullptr);
    ~TFrmwordtopdf() override;

    // Puts a file (dropped, or named on the command line) into the source edit of the
    // page that converts its kind and shows that page; an unknown kind gets an error box.
    void OpenSourceFile(const QString& Path);

    int WordMethod() const { return WordMethod_; }
    const std::string& WorkFolder() const { return WorkFolder_; }
    bool Converting() const { return Converting_; }
    QString PanelText(int Index) const;
    TStatusProgress& Progress() { return *Progress_; }

signals:
    // The Convert command has ended, whichever way (Convert is enabled again).
    void ConversionEnded(vellora::ConversionStatus Status);

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildToolBar();
    void BuildPages();
    QWidget* BuildMainPage();
    QWidget* BuildWordPage();
    QWidget* BuildPresentationPage();
    QWidget* BuildPicturePage();
    // The page of a kind with no controls of its own: a source and a target.
    QWidget* BuildPlainPage(const SourceKind& Kind);
    void BuildConvertPanel();
    void BuildStatusBar();
    // Puts the one convert panel onto the page of Tag, at the right of its column.
    void MovePanelTo(int Tag);
    // Tab runs through the tool bar, the page shown and the convert panel, in that order.
    void ChainTabOrder();
    QWidget* NewPage(int Index, const QString& Header);
    QGroupBox* FileGroup(QWidget* Page, const QString& Title, const QString& EditName, const QString& ButtonName,
                         QLineEdit*& Edit, QPushButton*& Button);
    // Records the page of Kind (on its page of the page control) and connects its
    // two Browse buttons.
    void AddConvertPage(const SourceKind& Kind, QPushButton& BrowseSourceButton, QPushButton& BrowseTargetButton,
                        ConvertPage Page);
    // The kinds the window converts beyond its three designed pages, each on a
    // plain page after them.
    std::vector<const SourceKind*> PlainKinds() const;
    // The convert page at Index of the page control, or null (the main page).
    const ConvertPage* ConvertPageAt(int Index) const;
    bool UsesOffice(int Index) const;

    void FormShow();
    void tbWordToPDFClick(int Tag);
    void btnWordtoPDFClick(int Tag);
    void OpenWebPage(const std::string& Address);
    void tbAboutClick();
    void tbSetWaterMakClick();
    void BrowseSource(const ConvertPage& Page);
    // A source was chosen or dropped: the target follows it and the panel describes it.
    void SourceChosen(const ConvertPage& Page);
    void BrowseTarget(QLineEdit& Target);
    bool ShowFileInfo(const QString& Path);
    void TrackBar1Change(int Position);
    void btnexpClick();
    ConversionRequest RequestForPage() const;
    void ConversionFinished(const ConversionOutcome& Outcome, bool ScreenMethod);
    void ShowError(const QString& Text);
    QList<QWidget*> SettingsForms();

    TFrmSetWaterMark& WaterMark_;
    WindowServices Services_;
    const SourceKindTable& Kinds_;
    IUserDialogs& Dialogs_;
    TWindowPrompt Prompt_;
    TWorkerPrompt WorkerPrompt_;

    int WordMethod_ = 1;
    std::string WorkFolder_;
    bool Shown_ = false;
    bool Converting_ = false;

    QToolBar* ToolBar1_ = nullptr;
    QTabWidget* PageControl1_ = nullptr;
    std::map<int, QHBoxLayout*> PageLayouts_;
    QLabel* lbltime_ = nullptr;
    QLineEdit* edtdocFilename_ = nullptr;
    QLineEdit* edtpdffileName_ = nullptr;
    QGroupBox* GroupBox3_ = nullptr;
    QSlider* TrackBar1_ = nullptr;
    TRadioGroup* RadioGroup1_ = nullptr;
    QLineEdit* edtpptFilename_ = nullptr;
    QLineEdit* edtpptpdf_ = nullptr;
    QComboBox* cbpptnum_ = nullptr;
    QLineEdit* edtpic_ = nullptr;
    QLineEdit* edtpicpdf_ = nullptr;
    TRadioGroup* rgpage_ = nullptr;
    QCheckBox* ckbocr_ = nullptr;
    QLineEdit* edtocrlang_ = nullptr;
    QGroupBox* GBRight_ = nullptr;
    QLabel* lblFileName_ = nullptr;
    QLabel* lblFileSize_ = nullptr;
    QLabel* LbLFileType_ = nullptr;
    QLineEdit* edtUser_ = nullptr;
    QCheckBox* ckbopen_ = nullptr;
    QCheckBox* ckbtextlayer_ = nullptr;
    QCheckBox* ckblinks_ = nullptr;
    QCheckBox* ckbhiddenslides_ = nullptr;
    TRadioGroup* rgpages_ = nullptr;
    QCheckBox* ckbpdfa_ = nullptr;
    QPushButton* btnConvert_ = nullptr;
    std::vector<ConvertPage> ConvertPages_;
    QLabel* Panels_[3] = {};
    TStatusProgress* Progress_ = nullptr;
    // Last: it is joined first, before anything its tasks use goes away.
    std::unique_ptr<TOfficeWorker> Worker_;
};

} // namespace vellora
