// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFutureWatcher>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QSysInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include "app/AboutBox.h"
#include "app/AppInfo.h"
#include "app/BannerStrip.h"
#include "app/CloseMessageGuard.h"
#include "app/FormSettings.h"
#include "app/OfficeWorker.h"
#include "app/RadioGroup.h"
#include "app/ShellDialogs.h"
#include "app/SourceKinds.h"
#include "app/StatusProgress.h"
#include "app/ToolIcons.h"
#include "app/UserDialogs.h"
#include "app/WatermarkDialog.h"
#include "app/settings/SettingsFile.h"
#include "convert/WorkFolderScope.h"
#include "platform/ocr/TextRecognition.h"
#include "platform/system/FileVersion.h"
#include "platform/system/Folders.h"
#include "platform/system/Shell.h"

namespace vellora {

namespace {

// The convert panel is never narrower than designed, and the window never smaller.
constexpr int ConvertPanelWidth = 165;
constexpr QSize SmallestWindow(564, 364);

QString FromStd(const std::string& Text) {
    return QString::fromStdString(Text);
}

// Both LoadSettings and SaveSettings get their path here, so an override in Services moves reading
// and writing together. An empty SettingsFile means the default name.
std::string SettingsPath(const WindowServices& Services) {
    return Services.SettingsFile.empty() ? GetSettingsFileName() : Services.SettingsFile;
}

} // namespace

// Only the dialogs, the shell opener and the office maker are filled in. Kinds and SettingsFile
// keep their defaults, which the window takes as SourceKinds() and GetSettingsFileName(). A caller
// can replace single members of the result before handing it to the window.
WindowServices DefaultWindowServices() {
    WindowServices Services;
    Services.Dialogs = &QtUserDialogs();
    Services.ShellOpen = [](const std::string& Target, const std::string& Verb) { return ShellOpen(Target, Verb); };
    Services.MakeOffice = [] { return MakeOfficeBridge(); };
    return Services;
}

// Members are initialised in the order the class declares them, and Kinds_, Dialogs_ and Worker_
// read Services_ while both prompts take Dialogs_, so the declarations must keep that order.
// WaterMark is held by reference and has to outlive the window. In the body, the tool bar needs
// Kinds_ for its extra buttons, and the measuring and tab order further down need the pages and
// the panel to exist.
TFrmwordtopdf::TFrmwordtopdf(TFrmSetWaterMark& WaterMark, WindowServices Services, QWidget* Parent)
    : QMainWindow(Parent), WaterMark_(WaterMark), Services_(std::move(Services)),
      Kinds_(Services_.Kinds ? *Services_.Kinds : SourceKinds()),
      Dialogs_(Services_.Dialogs ? *Services_.Dialogs : QtUserDialogs()), Prompt_(Dialogs_, *this),
      WorkerPrompt_(Dialogs_, *this), Worker_(std::make_unique<TOfficeWorker>(Services_.MakeOffice)) {
    // FormCreate.
    setObjectName("Frmwordtopdf");
    // On Linux /proc/self/exe is the running executable itself, so the version in the title
    // belongs to this program wherever it was started from.
    setWindowTitle(MainWindowTitle + FromStd(GetFileVersionText("/proc/self/exe")));
    setWindowIcon(ApplicationIcon());
    // The flags replace the whole default set, so the maximise button, which is not listed, is
    // absent. That agrees with the height being fixed below.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    // A close message from the window manager always closes the window.
    new TCloseMessageGuard(*this);
    BuildToolBar();
    BuildPages();
    BuildStatusBar();
    WordMethod_ = 1;
    PageControl1_->setCurrentIndex(WordPage);
    // Long paths need room: the window grows in width, its edits with it, while its
    // height stays what the pages need. The panel is measured on every page it can be
    // moved to, so that no page's captions are cut at the smallest width.
    ensurePolished();
    // Designed grows to the largest width and the largest height met, each taken separately. With
    // page hints of 600x350 and 570x400, it goes from 564x364 to 600x364 and then to 600x400.
    QSize Designed = SmallestWindow;
    for (const ConvertPage& Page : ConvertPages_) {
        MovePanelTo(Page.Kind->WindowPage);
        PageControl1_->updateGeometry(); // the window keeps the sizes it measured last
        Designed = Designed.expandedTo(sizeHint());
    }
    // The measuring loop leaves the panel on the last convert page, while the Word page is the one
    // shown, so the panel has to come back before the size and the tab order are set.
    MovePanelTo(WordPage);
    setMinimumSize(Designed);
    // The minimum and maximum height are now equal, which leaves only the width for the user and
    // the settings file to change.
    setMaximumHeight(Designed.height());
    resize(Designed);
    // Enter in an edit acts as a press of Convert. QAbstractButton::click does nothing on a
    // disabled button, so Enter cannot start a second conversion while one is running. The search
    // is recursive and the panel sits inside a page, so the author edit is included.
    for (QLineEdit* Edit : PageControl1_->findChildren<QLineEdit*>())
        connect(Edit, &QLineEdit::returnPressed, btnConvert_, &QAbstractButton::click);
    ChainTabOrder();
    // Without a screen the window stays where the platform puts it. Subtracting the centre of the
    // window's own rectangle turns the screen's centre into a top left corner.
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());
}

// A result that the worker has already queued for this window is dropped by Qt once the object is
// destroyed, so ConversionFinished cannot run on a window that has gone.
TFrmwordtopdf::~TFrmwordtopdf() {
    // Ends the office and waits for a running conversion before the widgets go.
    Worker_.reset();
}

void TFrmwordtopdf::BuildToolBar() {
    auto* ToolBar1 = new QToolBar(this);
    ToolBar1_ = ToolBar1;
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(36, 36));
    ToolBar1->setFixedHeight(50);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    ToolBar1->setStyleSheet("QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2f5d8f, "
                            "stop:1 #1d3d63); border: none; spacing: 2px; }"
                            "QToolButton { border: 1px solid transparent; border-radius: 4px; padding: 2px; }"
                            "QToolButton:hover { background: rgba(255, 255, 255, 40); border-color: #8fb4dd; }"
                            "QToolButton:pressed { background: rgba(255, 255, 255, 80); }");
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // Makes one tool button and returns it for the caller to connect. The hint doubles as the
    // accessible name, because the button shows an icon without text.
    auto AddButton = [&](const char* Name, const char* Hint, ToolPicture Picture, int Tag) {
        auto* Button = new QToolButton(ToolBar1);
        Button->setObjectName(Name);
        Button->setToolTip(Hint);
        Button->setAccessibleName(Hint);
        // Reached by Tab like the page's controls; a click leaves the focus where it was.
        Button->setFocusPolicy(Qt::TabFocus);
        Button->setIcon(ToolIcon(Picture));
        Button->setAutoRaise(true);
        // Page buttons carry their page number and the others 0. The click handlers do not read
        // this property; they use the number captured when they were connected.
        Button->setProperty("Tag", Tag);
        ToolBar1->addWidget(Button);
        return Button;
    };
    auto AddSeparator = [&](const char* Name) {
        auto* Separator = new QWidget(ToolBar1);
        Separator->setObjectName(Name);
        Separator->setFixedSize(8, 36);
        Separator->setEnabled(false);
        ToolBar1->addWidget(Separator);
    };

    connect(AddButton("tbMainPage", "Main Page", ToolPicture::Home, 0), &QToolButton::clicked, this,
            [this] { OpenWebPage(HomePage); });
    AddSeparator("ToolButton2");
    for (const auto& [Name, Hint, Picture, Tag] :
         {std::tuple{"tbWordToPDF", "Word To PDF", ToolPicture::Word, 1},
          std::tuple{"tbPPtTOPDF", "PPT To PDF", ToolPicture::Presentation, 2},
          std::tuple{"tbPICTOPDF", "Picture To PDF", ToolPicture::Picture, 3}}) {
        // A plain copy of the structured binding, because a lambda cannot capture such a binding
        // before C++20.
        const int PageTag = Tag;
        connect(AddButton(Name, Hint, Picture, Tag), &QToolButton::clicked, this,
                [this, PageTag] { tbWordToPDFClick(PageTag); });
    }
    // One button for each kind that has a page after the picture page. PlainKinds sorts by page,
    // so the buttons stand in the same order as the pages that BuildPages adds.
    for (const SourceKind* Kind : PlainKinds()) {
        const int PageTag = Kind->WindowPage;
        // Both strings are temporaries that live to the end of the statement, which is enough
        // because AddButton turns them into QStrings. A kind with the command "Sheet" would get
        // the button name "tbSheetToPDF".
        QToolButton* Button = AddButton(("tb" + Kind->Command + "ToPDF").c_str(), (Kind->Label + " To PDF").c_str(),
                                        ToolPicture::Picture, PageTag);
        connect(Button, &QToolButton::clicked, this, [this, PageTag] { tbWordToPDFClick(PageTag); });
    }
    AddSeparator("ToolButton6");
    connect(AddButton("tbSetWaterMak", "Set WaterMak", ToolPicture::Watermark, 0), &QToolButton::clicked, this,
            &TFrmwordtopdf::tbSetWaterMakClick);
    AddSeparator("ToolButton8");
    connect(AddButton("tbAbout", "About", ToolPicture::About, 0), &QToolButton::clicked, this,
            &TFrmwordtopdf::tbAboutClick);
    connect(AddButton("tbHelp", "Help", ToolPicture::Help, 0), &QToolButton::clicked, this,
            [this] { OpenWebPage(HelpPage); });

    // An empty widget that takes all the spare width, which pushes the address label to the right
    // edge of the tool bar.
    auto* Stretch = new QWidget(ToolBar1);
    Stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar1->addWidget(Stretch);
    lbltime_ = new QLabel(HomePage, ToolBar1);
    lbltime_->setObjectName("lbltime");
    lbltime_->setStyleSheet("QLabel { color: white; font-size: 16px; padding-right: 8px; }");
    lbltime_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the window watches the label's mouse events in
    // eventFilter instead.
    lbltime_->installEventFilter(this);
    ToolBar1->addWidget(lbltime_);
}

// Releasing a mouse button over the address label opens the home page, and returning true ends the
// event there. Everything else goes on to QMainWindow, which may have filters of its own to serve.
bool TFrmwordtopdf::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == lbltime_ && Event->type() == QEvent::MouseButtonRelease) {
        OpenWebPage(HomePage);
        return true;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

// Adds a page whose layout holds a stretching column as item 0 and, later, the convert panel
// beside it. FileGroup and the page builders fetch that column with itemAt(0), so it must stay
// first. addTab appends, so pages have to be created in the order of Index, or the keys of
// PageLayouts_ and the tab positions would part. Object names count differently: Index 0 gives
// "TabSheet1" but "lblHeader0".
QWidget* TFrmwordtopdf::NewPage(int Index, const QString& Header) {
    auto* Page = new QWidget(PageControl1_);
    Page->setObjectName(QString("TabSheet%1").arg(Index + 1));
    PageLayouts_[Index] = new QHBoxLayout(Page);
    PageLayouts_[Index]->setContentsMargins(6, 6, 6, 6);
    auto* Column = new QVBoxLayout;
    auto* Title = new QLabel(Header, Page);
    Title->setObjectName(QString("lblHeader%1").arg(Index));
    QFont TitleFont = Title->font();
    TitleFont.setBold(true);
    TitleFont.setPointSizeF(TitleFont.pointSizeF() * 1.3);
    Title->setFont(TitleFont);
    Title->setStyleSheet("QLabel { color: #1d3d63; }");
    Column->addWidget(Title);
    PageLayouts_[Index]->addLayout(Column, 1);
    PageControl1_->addTab(Page, Header);
    return Page;
}

// Adds a captioned edit with its Browse button to the page's column and hands both back through
// the reference parameters. The page must already be a tab, since its layout is looked up by its
// tab index. The edit's object name is also its name in the settings file, so renaming it loses
// the value saved under the old name.
QGroupBox* TFrmwordtopdf::FileGroup(QWidget* Page, const QString& Title, const QString& EditName,
                                    const QString& ButtonName, QLineEdit*& Edit, QPushButton*& Button) {
    auto* Group = new QGroupBox(Title, Page);
    auto* Row = new QHBoxLayout(Group);
    Edit = new QLineEdit(Group);
    Edit->setObjectName(EditName);
    Button = new QPushButton("Browse", Group);
    Button->setObjectName(ButtonName);
    // A screen reader names the edit and its button by the group's caption.
    Edit->setAccessibleName(Title.trimmed());
    Button->setAccessibleDescription(Title.trimmed());
    Row->addWidget(Edit, 1);
    Row->addWidget(Button);
    qobject_cast<QVBoxLayout*>(PageLayouts_[PageControl1_->indexOf(Page)]->itemAt(0)->layout())->addWidget(Group);
    return Group;
}

void TFrmwordtopdf::BuildPages() {
    PageControl1_ = new QTabWidget(this);
    PageControl1_->setObjectName("PageControl1");
    // The tabs are hidden: only the tool bar changes pages.
    PageControl1_->tabBar()->hide();
    PageControl1_->setDocumentMode(true);
    // Its focus would go to the hidden tab bar, where Tab stopped for good.
    PageControl1_->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(PageControl1_);
    BuildMainPage();
    BuildWordPage();
    BuildPresentationPage();
    BuildPicturePage();
    // PlainKinds is sorted by WindowPage, and each page lands at the next free tab. The numbers
    // therefore have to run on from the picture page without a gap, or a kind's number would point
    // at another tab.
    for (const SourceKind* Kind : PlainKinds()) BuildPlainPage(*Kind);
    // Comes last because the panel is created as a child of the Word page, which must exist by
    // then.
    BuildConvertPanel();
}

QWidget* TFrmwordtopdf::BuildMainPage() {
    // Nothing running shows this page; it is kept as the window was designed.
    QWidget* Page = NewPage(MainPage, "Vellora Converter");
    auto* Column = qobject_cast<QVBoxLayout*>(PageLayouts_[MainPage]->itemAt(0)->layout());
    for (const auto& [Name, Caption, Tag] :
         {std::tuple{"btnWordtoPDF", "Word To PDF", 1}, std::tuple{"btnPPTtoPDF", "PPT To PDF", 2},
          std::tuple{"btnPICtoPDF", "Picture To PDF", 3}}) {
        auto* Button = new QPushButton(Caption, Page);
        Button->setObjectName(Name);
        Button->setProperty("Tag", Tag);
        Button->setMinimumHeight(40);
        const int PageTag = Tag;
        connect(Button, &QPushButton::clicked, this, [this, PageTag] { btnWordtoPDFClick(PageTag); });
        Column->addWidget(Button);
    }
    auto* btnhelp = new QPushButton("Help", Page);
    btnhelp->setObjectName("btnhelp");
    connect(btnhelp, &QPushButton::clicked, this, [this] { OpenWebPage(HomePage); });
    auto* btnexit = new QPushButton("Exit", Page);
    btnexit->setObjectName("btnexit");
    connect(btnexit, &QPushButton::clicked, this, &QWidget::close);
    Column->addWidget(btnhelp);
    Column->addWidget(btnexit);
    Column->addStretch();
    return Page;
}

// Builds the Word page and registers how it fills its options. The option function reads the
// widgets when a request is made, not now, so a request sees the slider and method as they are at
// the moment of Convert.
QWidget* TFrmwordtopdf::BuildWordPage() {
    QWidget* Page = NewPage(WordPage, "Word Convert To PDF");
    auto* Column = qobject_cast<QVBoxLayout*>(PageLayouts_[WordPage]->itemAt(0)->layout());
    QPushButton* btnselword = nullptr;
    QPushButton* btnsavepdf = nullptr;
    FileGroup(Page, "Select Word Document ", "edtdocFilename", "btnselword", edtdocFilename_, btnselword)
        ->setObjectName("GroupBox1");
    FileGroup(Page, "Select the output PDF ", "edtpdffileName", "btnsavepdf", edtpdffileName_, btnsavepdf)
        ->setObjectName("GroupBox2");

    GroupBox3_ = new QGroupBox("Export PDF Quality (100%) ", Page);
    GroupBox3_->setObjectName("GroupBox3");
    auto* QualityRow = new QHBoxLayout(GroupBox3_);
    TrackBar1_ = new QSlider(Qt::Horizontal, GroupBox3_);
    TrackBar1_->setObjectName("TrackBar1");
    TrackBar1_->setRange(1, 100);
    TrackBar1_->setValue(100);
    TrackBar1_->setTickPosition(QSlider::TicksBelow);
    TrackBar1_->setTickInterval(10);
    TrackBar1_->setAccessibleName("Export PDF Quality");
    QualityRow->addWidget(TrackBar1_);
    // Connected after the range and the value 100 are set, so the designed caption, which already
    // says 100%, stays until the slider really moves.
    connect(TrackBar1_, &QSlider::valueChanged, this, &TFrmwordtopdf::TrackBar1Change);
    Column->addWidget(GroupBox3_);

    // The Word method's radio group is never shown; only the settings file changes it.
    RadioGroup1_ = new TRadioGroup("导出方式", {"方式一", "方式二"}, 1, Page);
    RadioGroup1_->setObjectName("RadioGroup1");
    RadioGroup1_->SetItemIndex(1);
    RadioGroup1_->setVisible(false);
    // A restored index reaches WordMethod_ through this signal. Setting index 1 above happens
    // before the connection, so the starting value comes from the constructor, which assigns 1
    // after the pages are built.
    connect(RadioGroup1_, &TRadioGroup::Click, this, [this](int Index) { WordMethod_ = Index; });
    Column->addWidget(RadioGroup1_);
    AddConvertPage(SourceKindOf(ConversionKind::WordDocument, Kinds_), *btnselword, *btnsavepdf,
                   {nullptr, edtdocFilename_, edtpdffileName_, false, [this](ConversionOptions& Options) {
                        Options.ExportQuality = TrackBar1_->value();
                        Options.WordMethod = WordMethod_;
                        // Without a screen, Options.Screen keeps its default value. The size comes
                        // from Qt in device-independent pixels.
                        if (const QScreen* Screen = QGuiApplication::primaryScreen())
                            Options.Screen = {Screen->size().width(), Screen->size().height()};
                    }});

    // The hidden buttons of the page: the home page and Exit.
    auto* BitBtn2 = new QPushButton("Home", Page);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setVisible(false);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { OpenWebPage(HomePage); });
    auto* btnexit1 = new QPushButton("Exit", Page);
    btnexit1->setObjectName("btnexit1");
    btnexit1->setVisible(false);
    connect(btnexit1, &QPushButton::clicked, this, &QWidget::close);
    Column->addStretch();
    return Page;
}

QWidget* TFrmwordtopdf::BuildPresentationPage() {
    QWidget* Page = NewPage(PresentationPage, "PowerPoint Convert To PDF");
    auto* Column = qobject_cast<QVBoxLayout*>(PageLayouts_[PresentationPage]->itemAt(0)->layout());
    QPushButton* Button8 = nullptr;
    QPushButton* Button9 = nullptr;
    FileGroup(Page, "Select PPT File", "edtpptFilename", "Button8", edtpptFilename_, Button8)
        ->setObjectName("GroupBox4");
    FileGroup(Page, "Select Export PDF File", "edtpptpdf", "Button9", edtpptpdf_, Button9)->setObjectName("GroupBox5");

    auto* Group = new QGroupBox("One PDF Page corresponding PPT slides number ", Page);
    Group->setObjectName("GroupBox6");
    auto* Row = new QHBoxLayout(Group);
    cbpptnum_ = new QComboBox(Group);
    cbpptnum_->setObjectName("cbpptnum");
    // The texts themselves are the numbers used, so the position in the list does not matter: "6"
    // at index 4 means 6 slides on a page.
    cbpptnum_->addItems({"1", "2", "3", "4", "6", "9"});
    cbpptnum_->setCurrentIndex(0);
    cbpptnum_->setAccessibleName(Group->title().trimmed());
    Row->addWidget(cbpptnum_);
    Row->addStretch();
    Column->addWidget(Group);
    ckbhiddenslides_ = new QCheckBox("include &hidden slides", Page);
    ckbhiddenslides_->setObjectName("ckbhiddenslides");
    Column->addWidget(ckbhiddenslides_);
    AddConvertPage(SourceKindOf(ConversionKind::Presentation, Kinds_), *Button8, *Button9,
                   {nullptr, edtpptFilename_, edtpptpdf_, false, [this](ConversionOptions& Options) {
                        bool IsNumber = false;
                        // The list can be replaced from the settings file, so its text need not be
                        // a number. Text that toInt rejects counts as one slide per page.
                        const int N = cbpptnum_->currentText().toInt(&IsNumber);
                        Options.SlidesPerPage = IsNumber ? N : 1;
                        Options.HiddenSlides = ckbhiddenslides_->isChecked();
                    }});
    Column->addStretch();
    return Page;
}

// Builds the picture page. Its index in the paper group is passed on as it stands, 0 for A4, 1 for
// A3 and 2 for A2, so the order of these captions is part of what the conversion receives.
QWidget* TFrmwordtopdf::BuildPicturePage() {
    QWidget* Page = NewPage(PicturePage, "Picture Convert To PDF");
    auto* Column = qobject_cast<QVBoxLayout*>(PageLayouts_[PicturePage]->itemAt(0)->layout());
    QPushButton* Button13 = nullptr;
    QPushButton* Button15 = nullptr;
    FileGroup(Page, "Select One Picture", "edtpic", "Button13", edtpic_, Button13)->setObjectName("GroupBox7");
    FileGroup(Page, "Select Export PDF", "edtpicpdf", "Button15", edtpicpdf_, Button15)->setObjectName("GroupBox8");

    rgpage_ = new TRadioGroup("Setting PDF paper sizes ", {"A4", "A3", "A2"}, 3, Page);
    rgpage_->setObjectName("rgpage");
    rgpage_->SetItemIndex(0);
    Column->addWidget(rgpage_);
    // Recognition of the picture's words, in the languages typed as --ocr-lang takes them.
    auto* RecognitionRow = new QHBoxLayout;
    ckbocr_ = new QCheckBox("&Recognise text", Page);
    ckbocr_->setObjectName("ckbocr");
    ckbocr_->setToolTip("Lay the words found in the picture invisibly over it, so the PDF can be searched");
    RecognitionRow->addWidget(ckbocr_);
    auto* LanguagesLabel = new QLabel("Lan&guages:", Page);
    RecognitionRow->addWidget(LanguagesLabel);
    // Starts with the default languages, so ticking the box is enough. The edit is enabled only
    // together with the box; a ticked box restored from the settings fires the same signal and
    // enables it too.
    edtocrlang_ = new QLineEdit(QString::fromStdString(DefaultRecognitionLanguages()), Page);
    LanguagesLabel->setBuddy(edtocrlang_);
    edtocrlang_->setObjectName("edtocrlang");
    QStringList Installed;
    for (const std::string& Language : InstalledRecognitionLanguages()) Installed << QString::fromStdString(Language);
    edtocrlang_->setToolTip("Joined by +, e.g. eng+deu. Installed: " + Installed.join(", "));
    edtocrlang_->setAccessibleName("Recognition languages");
    edtocrlang_->setEnabled(false);
    connect(ckbocr_, &QCheckBox::toggled, edtocrlang_, &QWidget::setEnabled);
    RecognitionRow->addWidget(edtocrlang_);
    Column->addLayout(RecognitionRow);
    AddConvertPage(SourceKindOf(ConversionKind::Picture, Kinds_), *Button13, *Button15,
                   {nullptr, edtpic_, edtpicpdf_, true, [this](ConversionOptions& Options) {
                        Options.PaperIndex = rgpage_->ItemIndex();
                        // The languages are set only when recognition is ticked; otherwise the
                        // field keeps its default. Spaces around the text are dropped, so "
                        // eng+deu " is passed as "eng+deu", and an edit left blank falls back to
                        // the default languages.
                        if (ckbocr_->isChecked()) {
                            const std::string Languages = edtocrlang_->text().trimmed().toStdString();
                            Options.RecognitionLanguages =
                                Languages.empty() ? DefaultRecognitionLanguages() : Languages;
                        }
                    }});
    Column->addStretch();
    return Page;
}

// Picks the kinds whose page lies beyond the four fixed ones and returns them in page order. The
// pointers lead into Kinds_, so they hold only while that list is unchanged. The tool bar and the
// pages both use this order.
std::vector<const SourceKind*> TFrmwordtopdf::PlainKinds() const {
    std::vector<const SourceKind*> Kinds;
    for (const SourceKind& Kind : Kinds_)
        if (Kind.WindowPage > PicturePage) Kinds.push_back(&Kind);
    // Pages are numbered by their place in the page control.
    std::sort(Kinds.begin(), Kinds.end(),
              [](const SourceKind* A, const SourceKind* B) { return A->WindowPage < B->WindowPage; });
    return Kinds;
}

// Builds a page that has a source and a target but no option widgets of its own. All object names
// are derived from Kind.Command, which must therefore be unique among the kinds, since the
// settings file finds controls by name.
QWidget* TFrmwordtopdf::BuildPlainPage(const SourceKind& Kind) {
    const QString Name = FromStd(Kind.Command);
    QWidget* Page = NewPage(Kind.WindowPage, FromStd(Kind.Label) + " Convert To PDF");
    auto* Column = qobject_cast<QVBoxLayout*>(PageLayouts_[Kind.WindowPage]->itemAt(0)->layout());
    QLineEdit* Source = nullptr;
    QLineEdit* Target = nullptr;
    QPushButton* BrowseSourceButton = nullptr;
    QPushButton* BrowseTargetButton = nullptr;
    FileGroup(Page, "Select " + FromStd(Kind.Label) + " File", "edt" + Name + "File", "btnsel" + Name, Source,
              BrowseSourceButton)
        ->setObjectName("GroupBox" + Name + "File");
    FileGroup(Page, "Select Export PDF File", "edt" + Name + "pdf", "btnsave" + Name, Target, BrowseTargetButton)
        ->setObjectName("GroupBox" + Name + "pdf");
    Column->addStretch();
    AddConvertPage(Kind, *BrowseSourceButton, *BrowseTargetButton, {nullptr, Source, Target, false});
    return Page;
}

// Completes Page with its kind, which callers leave null, and stores it under the kind's
// WindowPage. The Browse handlers keep the page number and look the entry up at each click,
// because a later push_back may move the stored entries and leave a kept pointer dangling.
void TFrmwordtopdf::AddConvertPage(const SourceKind& Kind, QPushButton& BrowseSourceButton,
                                   QPushButton& BrowseTargetButton, ConvertPage Page) {
    Page.Kind = &Kind;
    const int Index = Page.Kind->WindowPage;
    ConvertPages_.push_back(std::move(Page));
    connect(&BrowseSourceButton, &QPushButton::clicked, this, [this, Index] { BrowseSource(*ConvertPageAt(Index)); });
    connect(&BrowseTargetButton, &QPushButton::clicked, this,
            [this, Index] { BrowseTarget(*ConvertPageAt(Index)->Target); });
}

// Finds the convert page with this number, or gives null for the main page and for a number nobody
// registered. Callers that can get such a number have to test the result.
const ConvertPage* TFrmwordtopdf::ConvertPageAt(int Index) const {
    for (const ConvertPage& Page : ConvertPages_)
        if (Page.Kind->WindowPage == Index) return &Page;
    return nullptr;
}

// The main page has no kind and so counts as not using the office. This answer decides both the
// warm-up and whether the office options are enabled.
bool TFrmwordtopdf::UsesOffice(int Index) const {
    const ConvertPage* Page = ConvertPageAt(Index);
    return Page && Page->Kind->Office != OfficeFamily::None;
}

// Builds the one panel that all convert pages share. It is not in a page's layout yet; MovePanelTo
// puts it there, and the constructor does so for the first time.
void TFrmwordtopdf::BuildConvertPanel() {
    GBRight_ = new QGroupBox(PageControl1_->widget(WordPage));
    GBRight_->setObjectName("GBRight");
    auto* Column = new QVBoxLayout(GBRight_);
    Column->setContentsMargins(6, 6, 6, 6);
    auto* Image1 = new TBannerStrip(GBRight_);
    Image1->setObjectName("Image1");
    Column->addWidget(Image1);
    lblFileName_ = new QLabel("FileName", GBRight_);
    lblFileName_->setObjectName("lblFileName");
    lblFileSize_ = new QLabel("FileSize", GBRight_);
    lblFileSize_->setObjectName("lblFileSize");
    LbLFileType_ = new QLabel("FileType", GBRight_);
    LbLFileType_->setObjectName("LbLFileType");
    for (QLabel* Label : {lblFileName_, lblFileSize_, LbLFileType_}) {
        // A long file name is cut at the panel's edge rather than widening it.
        Label->setMinimumWidth(1);
        Label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        Column->addWidget(Label);
    }
    auto* AuthorRow = new QHBoxLayout;
    // A caption that takes the user to its edit, by a click or by Alt+A.
    auto* AuthorButton = new QPushButton("&Author", GBRight_);
    AuthorButton->setObjectName("SpeedButton1");
    AuthorButton->setFlat(true);
    AuthorButton->setFocusPolicy(Qt::NoFocus);
    edtUser_ = new QLineEdit(GBRight_);
    edtUser_->setObjectName("edtUser");
    edtUser_->setAccessibleName("Author");
    // The caption button takes no focus itself, so after a click the cursor stays in the edit.
    connect(AuthorButton, &QPushButton::clicked, edtUser_, [this] { edtUser_->setFocus(Qt::ShortcutFocusReason); });
    AuthorRow->addWidget(AuthorButton);
    AuthorRow->addWidget(edtUser_, 1);
    Column->addLayout(AuthorRow);
    ckbopen_ = new QCheckBox("&open after the conversion", GBRight_);
    ckbopen_->setObjectName("ckbopen");
    ckbopen_->setChecked(true);
    Column->addWidget(ckbopen_);
    // The options of Word documents and presentations; the picture page disables them.
    ckbtextlayer_ = new QCheckBox("searchable &text", GBRight_);
    ckbtextlayer_->setObjectName("ckbtextlayer");
    ckbtextlayer_->setToolTip("Lay the words of Word pages and slides invisibly over them, so the PDF can be searched");
    ckbtextlayer_->setChecked(true);
    Column->addWidget(ckbtextlayer_);
    ckblinks_ = new QCheckBox("&links and bookmarks", GBRight_);
    ckblinks_->setObjectName("ckblinks");
    ckblinks_->setToolTip("Keep the document's links and bookmarks");
    ckblinks_->setChecked(true);
    Column->addWidget(ckblinks_);
    // Word pages and slides as the office's own vector pages instead of pictures.
    rgpages_ = new TRadioGroup("Pages:", {"pictures", "vector"}, 2, GBRight_);
    rgpages_->setObjectName("rgpages");
    rgpages_->setToolTip("Vector pages are sharp at every zoom and make small files");
    // The position has a meaning: RequestForPage takes index 1 as vector pages and any other index
    // as pictures.
    rgpages_->SetItemIndex(0);
    Column->addWidget(rgpages_);
    ckbpdfa_ = new QCheckBox("P&DF/A (archive)", GBRight_);
    ckbpdfa_->setObjectName("ckbpdfa");
    ckbpdfa_->setToolTip("Write an archive file (PDF/A-2b): every font embedded, XMP metadata, an sRGB profile");
    Column->addWidget(ckbpdfa_);
    Column->addStretch();
    btnConvert_ = new QPushButton("&Convert", GBRight_);
    btnConvert_->setObjectName("btnConvert");
    QFont Big = btnConvert_->font();
    Big.setBold(true);
    Big.setPointSizeF(Big.pointSizeF() * 1.5);
    btnConvert_->setFont(Big);
    btnConvert_->setMinimumHeight(44);
    connect(btnConvert_, &QPushButton::clicked, this, &TFrmwordtopdf::btnexpClick);
    Column->addWidget(btnConvert_);
    // One width on every page, wide enough for every caption: the pages' columns give
    // way, never the panel.
    GBRight_->setFixedWidth(std::max(ConvertPanelWidth, GBRight_->sizeHint().width()));
}

// Run again at each page change from the tool bar, because the panel gets a new parent and the
// page shown is another one. It must run after the current page is set and the panel is moved.
void TFrmwordtopdf::ChainTabOrder() {
    // Reading order: the tool bar, then the page shown top to bottom, then the panel.
    QList<QWidget*> Order;
    auto AddFocusable = [&Order](QWidget& Root, const QWidget* Skip) {
        for (QWidget* Child : Root.findChildren<QWidget*>()) {
            // A combo box's list is a window of its own.
            if (Child == Skip || (Skip && Skip->isAncestorOf(Child)) || Child->window() != Root.window()) continue;
            // TabFocus is one bit of the stronger focus policies, so this also keeps widgets that
            // accept both clicks and Tab.
            if (Child->focusPolicy() & Qt::TabFocus) Order << Child;
        }
    };
    AddFocusable(*ToolBar1_, nullptr);
    // The panel is a child of the page shown, so it and all it holds are skipped here and added
    // once, as the last group. Otherwise its controls would appear twice in the order.
    if (QWidget* Page = PageControl1_->currentWidget()) AddFocusable(*Page, GBRight_);
    AddFocusable(*GBRight_, nullptr);
    // Links each widget to the one before it. A list with fewer than two entries leaves the order
    // as it is.
    for (qsizetype I = 1; I < Order.size(); ++I) setTabOrder(Order[I - 1], Order[I]);
}

void TFrmwordtopdf::BuildStatusBar() {
    auto* StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    setStatusBar(StatusBar1);
    const int Widths[] = {235, 100};
    for (int I = 0; I < 2; ++I) {
        Panels_[I] = new QLabel(StatusBar1);
        Panels_[I]->setObjectName(QString("StatusPanel%1").arg(I));
        Panels_[I]->setFixedWidth(Widths[I]);
        Panels_[I]->setFrameShape(QFrame::Panel);
        Panels_[I]->setFrameShadow(QFrame::Sunken);
        StatusBar1->addWidget(Panels_[I]);
    }
    Panels_[0]->setText(StatusBarText);
    // The last panel (50 wide, stretching to the edge) is where the progress bar lies.
    auto* BarPanel = new QLabel(StatusBar1);
    BarPanel->setObjectName("StatusPanel2");
    BarPanel->setMinimumWidth(50);
    BarPanel->setFrameShape(QFrame::Panel);
    BarPanel->setFrameShadow(QFrame::Sunken);
    auto* BarLayout = new QHBoxLayout(BarPanel);
    BarLayout->setContentsMargins(1, 1, 1, 1);
    Panels_[2] = BarPanel;
    StatusBar1->addWidget(BarPanel, 1);
    // The progress object gets the last panel for its bar and the middle one for its text.
    // btnexpClick clears that middle panel before a new run.
    Progress_ = new TStatusProgress(*BarPanel, *Panels_[1], this);
}

// An index outside 0 to 2 gives an empty string instead of reading past the panels.
QString TFrmwordtopdf::PanelText(int Index) const {
    return Index >= 0 && Index < 3 ? Panels_[Index]->text() : QString();
}

// Loading and saving both use this list, so the same two windows are restored as were written. Its
// order is the order of their records in the file.
QList<QWidget*> TFrmwordtopdf::SettingsForms() {
    return {this, &WaterMark_};
}

void TFrmwordtopdf::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    // The window is shown again after a screen-method conversion; its settings are
    // read once, at the first showing, so that this never undoes the user's edits.
    if (!Shown_) {
        // Set before FormShow, because loading may open an error box, and a show event arriving
        // while that box is up must not load the settings again.
        Shown_ = true;
        FormShow();
    }
}

void TFrmwordtopdf::FormShow() {
    LoadSettings(SettingsForms(), SettingsPath(Services_), Dialogs_, this);
    // Comes after loading, so the machine's name, cut to 15 characters, replaces an author
    // restored from the file.
    edtUser_->setText(QSysInfo::machineHostName().left(15));
    WorkFolder_ = DefaultWorkFolder();
    const int Page = PageControl1_->currentIndex();
    // Asks for the office early when the page shown needs it, so that the first conversion has
    // less to wait for.
    if (UsesOffice(Page)) Worker_->WarmUp();
}

// Saving comes first, while both windows still hold their values. A failed save does not keep the
// window open, since the result is not looked at and the event is accepted either way. The
// watermark window is hidden because it would otherwise stay on the screen alone.
void TFrmwordtopdf::closeEvent(QCloseEvent* Event) {
    SaveSettings(SettingsForms(), SettingsPath(Services_), Dialogs_, this);
    WaterMark_.hide();
    Event->accept();
}

// Takes the panel out of whichever layout holds it and adds it to the page with this number, which
// must be one made by NewPage. Removing a widget from a layout that does not hold it does nothing,
// so the old page need not be known.
void TFrmwordtopdf::MovePanelTo(int Tag) {
    for (const auto& [Index, Layout] : PageLayouts_) Layout->removeWidget(GBRight_);
    PageLayouts_[Tag]->addWidget(GBRight_);
    // Qt hides a widget that gets a new parent, so the panel has to be shown again.
    GBRight_->show();
}

// Switches to a page and makes the panel fit it. The searchable text, links and page choices are
// enabled only for kinds converted through the office. Disabled boxes keep their state, so going
// back to a Word page finds them as they were left.
void TFrmwordtopdf::tbWordToPDFClick(int Tag) {
    PageControl1_->setCurrentIndex(Tag);
    MovePanelTo(Tag);
    for (QWidget* OfficeOption : std::initializer_list<QWidget*>{ckbtextlayer_, ckblinks_, rgpages_})
        OfficeOption->setEnabled(UsesOffice(Tag));
    ChainTabOrder();
    if (UsesOffice(Tag)) Worker_->WarmUp();
}

void TFrmwordtopdf::btnWordtoPDFClick(int Tag) {
    PageControl1_->setCurrentIndex(Tag);
    if (UsesOffice(Tag)) Worker_->WarmUp();
}

// Opens an address on another thread and reports the outcome on this one. Without a ShellOpen
// service it does nothing.
void TFrmwordtopdf::OpenWebPage(const std::string& Address) {
    if (!Services_.ShellOpen) return;
    // xdg-open may take a moment to fail; the window does not wait for it. The
    // watcher is the window's child, so a result arriving after the window has gone
    // reaches no one.
    auto* Watcher = new QFutureWatcher<int>(this);
    // Connected before setFuture, so that even a call that ends at once is reported. The watcher
    // is deleted later rather than here, because this code runs inside its own signal.
    connect(Watcher, &QFutureWatcher<int>::finished, this, [this, Watcher, Address] {
        ReportShellOpen(Dialogs_, this, Watcher->result(), Address);
        Watcher->deleteLater();
    });
    // The opener and the address are copied into the task, so the other thread never touches the
    // window, which may be closed before the call returns.
    Watcher->setFuture(QtConcurrent::run([Open = Services_.ShellOpen, Address] { return Open(Address, ""); }));
}

void TFrmwordtopdf::tbAboutClick() {
    TFrmAboutBox Box(this);
    Box.exec();
}

// The watermark window does not block this one and may already be open behind it; raising and
// activating brings it to the front. Its choice is read when Convert is pressed.
void TFrmwordtopdf::tbSetWaterMakClick() {
    WaterMark_.show();
    WaterMark_.raise();
    WaterMark_.activateWindow();
}

void TFrmwordtopdf::BrowseSource(const ConvertPage& Page) {
    BrowseForOpenFile(Dialogs_, *Page.Source, BrowseFilter(*Page.Kind));
    // Confirmed or not, the target follows the source and the labels describe it.
    SourceChosen(Page);
}

// Proposes a target beside the source, so "/home/u/report.docx" gives "/home/u/report.pdf",
// replacing whatever the target edit held. Where DescribesFirst is set, as on the picture page, a
// source that cannot be opened leaves the old target alone; on the other pages the target changes
// even then.
void TFrmwordtopdf::SourceChosen(const ConvertPage& Page) {
    const QString Path = Page.Source->text();
    const QString Proposed = FromStd(ChangeFileExt(Path.toStdString(), ".pdf"));
    if (Page.DescribesFirst) {
        if (ShowFileInfo(Path)) Page.Target->setText(Proposed);
    } else {
        Page.Target->setText(Proposed);
        ShowFileInfo(Path);
    }
}

void TFrmwordtopdf::BrowseTarget(QLineEdit& Target) {
    BrowseForSaveFile(Dialogs_, Target, PdfFilter, ".pdf");
}

// Opening the file is the test that it can be read. On failure an error box appears and the labels
// keep describing the previous file; the caller learns of it from the result.
bool TFrmwordtopdf::ShowFileInfo(const QString& Path) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        ShowError(QString("Cannot open file \"%1\": %2.").arg(Path, File.errorString()));
        return false;
    }
    // Whole kilobytes, rounded down: 1023 bytes show as 0KB and 2047 bytes as 1KB.
    lblFileSize_->setText(QString("FileSize : %1KB").arg(File.size() / 1024));
    lblFileName_->setText("FileName:" + FromStd(ExtractFileName(Path.toStdString())));
    // The panel may cut a long name; the whole path is a hover away.
    lblFileName_->setToolTip(Path);
    LbLFileType_->setText(FromStd(FileTypeText(Path.toStdString(), Kinds_)));
    return true;
}

void TFrmwordtopdf::TrackBar1Change(int Position) {
    // The percent sign is added outside the format string, where it would have to be doubled.
    // Position 80 gives "Export pictures PDF quality(80%)".
    GroupBox3_->setTitle(QString::asprintf("Export pictures PDF quality(%d", Position) + "%)");
}

void TFrmwordtopdf::ShowError(const QString& Text) {
    Dialogs_.Error(this, Text, ApplicationTitle);
}

// Gathers all the widgets' values into one request that no longer depends on them, so it can go to
// the worker thread. It reads widgets and so must run on the GUI thread.
ConversionRequest TFrmwordtopdf::RequestForPage() const {
    const ConvertPage* Page = ConvertPageAt(PageControl1_->currentIndex());
    // Nothing shows the main page; Convert there converts the picture page's file.
    if (!Page) Page = ConvertPageAt(PicturePage);
    ConversionRequest Request;
    Request.Kind = Page->Kind->Kind;
    Request.Source = Page->Source->text().toStdString();
    Request.Target = Page->Target->text().toStdString();
    Request.Options.TextLayer = ckbtextlayer_->isChecked();
    Request.Options.Pages = rgpages_->ItemIndex() == 1 ? PageKind::Vector : PageKind::Picture;
    Request.Options.Links = ckblinks_->isChecked();
    Request.Options.PdfArchive = ckbpdfa_->isChecked() ? ArchiveChoice::A2b : ArchiveChoice::None;
    Request.Options.OpenAfterConversion = ckbopen_->isChecked();
    Request.Options.WatermarkSource = WaterMark_.Source();
    // The page's own options come after the shared ones and may therefore override them.
    Page->FillOptions(Request.Options);
    return Request;
}

// Runs a conversion in two stages: the checks and questions here, then the work on the worker
// thread with its own copies of the request and context. Each way out after the button is disabled
// goes through ConversionFinished, which enables it again.
void TFrmwordtopdf::btnexpClick() {
    if (Converting_) return;
    Panels_[1]->clear();
    // Disabled before the checks, because their questions can let other events in while
    // Converting_ is still false; during that time only the button's state stops a second start.
    btnConvert_->setEnabled(false);
    const ConversionRequest Request = RequestForPage();
    ConversionContext Context;
    // The folder is set when the window is first shown. A conversion started before that works it
    // out here.
    Context.WorkFolder = WorkFolder_.empty() ? DefaultWorkFolder() : WorkFolder_;
    Context.Progress = Progress_;
    Context.Prompt = &Prompt_;
    Context.WordProcesses = Services_.WordProcesses;
    Context.Opener = Services_.ShellOpen;

    // The Word guard, the input check and their questions, here on the GUI thread.
    const ConversionOutcome Checked = CheckConversion(Request, Context);
    // Anything but Ready ends the run here. ConversionFinished shows a message only for Failed, so
    // a run that the user declined ends quietly.
    if (Checked.Status != ConversionStatus::Ready) {
        ConversionFinished(Checked, false);
        return;
    }

    Converting_ = true;
    const bool ScreenMethod =
        Request.Kind == ConversionKind::WordDocument && Request.Options.WordMethod == WordMethodScreen;
    // The screen method pictures whole pages; the window steps out of the way.
    if (ScreenMethod) hide();
    // From here on questions come from the worker thread, so the prompt made for this thread is
    // exchanged before the context is copied into the task.
    Context.Prompt = &WorkerPrompt_;
    Worker_->Run(SourceKindOf(Request.Kind, Kinds_).Office != OfficeFamily::None,
                 [this, Request, Context, ScreenMethod](IOfficeBridge* Office, const std::string& WhyNoOffice) mutable {
                     // The task works on its own copy of the context, and the bridge is known only
                     // now that the worker hands it over.
                     Context.Office = Office;
                     // A reason in WhyNoOffice means the conversion is not tried, and that text
                     // becomes the error message. An empty one lets it go ahead.
                     const ConversionOutcome Outcome = WhyNoOffice.empty()
                                                           ? PerformConversion(Request, Context)
                                                           : ConversionOutcome{ConversionStatus::Failed, WhyNoOffice};
                     // Widgets may be touched only on the GUI thread, so the result is queued to
                     // the window's thread instead of being handled here.
                     QMetaObject::invokeMethod(
                         this, [this, Outcome, ScreenMethod] { ConversionFinished(Outcome, ScreenMethod); },
                         Qt::QueuedConnection);
                 });
}

// Puts the window back in order before showing an error, because the box waits for the user while
// other events go on: the button already works and a hidden window is back as the box's parent.
// The signal comes last, after the box is closed, so its receivers find the run completely over.
void TFrmwordtopdf::ConversionFinished(const ConversionOutcome& Outcome, bool ScreenMethod) {
    Converting_ = false;
    btnConvert_->setEnabled(true);
    if (ScreenMethod) show();
    if (Outcome.Status == ConversionStatus::Failed) ShowError(FromStd(Outcome.Message));
    emit ConversionEnded(Outcome.Status);
}

// Opens a file as if the user had picked its page and browsed to it. A file that no kind accepts
// changes nothing but shows an error.
void TFrmwordtopdf::OpenSourceFile(const QString& Path) {
    const ConvertPage* Page = ConvertPageAt(PageForFile(Path.toStdString(), Kinds_));
    if (!Page) {
        ShowError(QString("%1 is not a Word document, presentation or picture that can be converted.").arg(Path));
        return;
    }
    // The page is switched first, which moves the panel whose labels SourceChosen fills and warms
    // up the office if this kind needs it.
    tbWordToPDFClick(Page->Kind->WindowPage);
    Page->Source->setText(Path);
    SourceChosen(*Page);
}

// Only the first address counts, and it must be a local file. Not accepting the event makes the
// pointer show that a drop is refused.
void TFrmwordtopdf::dragEnterEvent(QDragEnterEvent* Event) {
    const QList<QUrl> Urls = Event->mimeData()->urls();
    if (!Urls.isEmpty() && Urls.first().isLocalFile()) Event->acceptProposedAction();
}

// When several files are dropped, the first is opened and the rest are ignored. The address is
// tested again because the drop brings its own data.
void TFrmwordtopdf::dropEvent(QDropEvent* Event) {
    const QList<QUrl> Urls = Event->mimeData()->urls();
    if (Urls.isEmpty() || !Urls.first().isLocalFile()) return;
    Event->acceptProposedAction();
    OpenSourceFile(Urls.first().toLocalFile());
}

} // namespace vellora
