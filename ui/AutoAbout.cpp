/*
 * Builds a fixed-size dialog and fills it from an executable's version information whenever it is
 * shown. The constructor settles fonts, colours and sizes once; the show event then centres the
 * box and loads the texts and the icon before the base class handles the event. An event filter on
 * the icon shows an extra label while a mouse button is held down on it.
 */
#include "AutoAbout.h"

#include "ui_AutoAbout.h"

#include "ColorRef.h"
#include "ScreenCentre.h"
#include "VersionInfo.h"
#include "VersionInfoBlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zanto {

namespace {

// Form files carry point sizes; the design gives character heights in pixels.
QFont SansFont(int pixels, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The bytes run blue, green, red from the high end: 0x00FF80 is red 128, green 255, blue 0. Read
// as RGB it would be a bluish green, and the teal below would turn olive.
constexpr ColorRef kLineGround = 0x00FF80; // yellow-green
constexpr ColorRef kTeal = 0x808000;
constexpr int kIconSize = 32;

} // namespace

TAboutBox::TAboutBox(QWidget* parent, QString executable)
    : QDialog(parent), ui_(std::make_unique<Ui::TAboutBox>()), executable_(std::move(executable))
{
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(298, 213);

    // Children without a font of their own inherit this one; the labels set below override it.
    setFont(SansFont(11));
    ui_->ProductName->setFont(SansFont(16, true));
    for (QLabel* label : {ui_->Version, ui_->Copyright, ui_->Label1})
        label->setFont(SansFont(13));
    ui_->Label2->setFont(SansFont(16, true));
    QPalette line = ui_->Label2->palette();
    line.setColor(QPalette::Window, ToQColor(kLineGround));
    line.setColor(QPalette::WindowText, ToQColor(kTeal));
    ui_->Label2->setPalette(line);

    // Measured after the fonts are set, because the size a label needs depends on its font.
    for (QLabel* label : {ui_->Version, ui_->Copyright, ui_->Label1})
        label->adjustSize();
    ui_->Label2->resize(ui_->Label2->width(), ui_->Label2->heightForWidth(ui_->Label2->width()));
    // Puts the label above its siblings, so that none of them covers it where they overlap.
    ui_->Label2->raise();

    connect(ui_->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    ui_->ProgramIcon->installEventFilter(this);
}

// Defined here because the header only declares Ui::TAboutBox, and unique_ptr needs the complete
// type to delete it.
TAboutBox::~TAboutBox() = default;

void TAboutBox::FormShow()
{
    const QString path = executable_.isEmpty() ? QCoreApplication::applicationFilePath() : executable_;
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    const uint32_t size = GetFileVersionInfoSize(file);
    // Leaving early, here or after a failed read below, skips the icon as well as the labels.
    if (size == 0)
        return;
    // Held only while the box is being shown.
    std::vector<char> buffer(size);
    if (!GetFileVersionInfo(file, buffer))
        return;

    const std::pair<const char*, QLabel*> values[] = {
        {"ProductName", ui_->ProductName},
        {"FileVersion", ui_->Version},
        {"LegalCopyright", ui_->Copyright},
        {"Comments", ui_->Comments},
    };
    for (const auto& [name, label] : values) {
        std::string subBlock(versioninfo::kStringTable);
        subBlock += name;
        std::string_view text;
        // A value the table lacks shows as nothing rather than as its design placeholder.
        if (!VerQueryValue(buffer, subBlock, text))
            text = {};
        label->setText(QString::fromStdU16String(FromWindows1252(text)));
    }
    // These two change size with their new text; the other two labels keep the size they have.
    ui_->Version->adjustSize();
    ui_->Copyright->adjustSize();

    const QIcon icon = QGuiApplication::windowIcon();
    // The size is in device-independent pixels: at a ratio of 2 the icon is asked for 64 x 64 real
    // pixels and still takes up 32 x 32 on the form.
    ui_->ProgramIcon->setPixmap(icon.isNull() ? QPixmap()
                                              : icon.pixmap(QSize(kIconSize, kIconSize), devicePixelRatio()));
}

void TAboutBox::showEvent(QShowEvent* event)
{
    CentreOnScreen(*this);
    FormShow();
    QDialog::showEvent(event);
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject the dialog on Escape, so the key is accepted here and not passed on.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->ProgramIcon) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // The second press of a quick double click arrives as this event instead of a press;
        // without it the label would stay hidden while the button is held that time.
        case QEvent::MouseButtonDblClick:
            ProgramIconMouseDown();
            return true;
        case QEvent::MouseButtonRelease:
            ProgramIconMouseUp();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::ProgramIconMouseDown() { ui_->Label2->show(); }

void TAboutBox::ProgramIconMouseUp() { ui_->Label2->hide(); }

} // namespace zanto
