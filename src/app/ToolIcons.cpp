// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ToolIcons.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace vellora {

namespace {

// Draws the program's icons and the convert panel's strip with QPainter calls. ToolIcon and
// ApplicationIcon hand a paint function to DrawnIcon, which runs it once for each pixel size under
// a matching scale. The paint functions therefore work in one fixed square of Size by Size units
// and need not know the real size. PaintPanelStrip paints straight onto the caller's painter in
// that painter's own coordinates.
constexpr int Size = 72; // the pictures' own coordinates: twice the tool bar's 36 pixels

// A sheet of paper with a folded corner.
void DrawPage(QPainter& P, const QRectF& R, const QColor& Fill) {
    QPainterPath Sheet;
    // The fold follows the width: a sheet 44 wide has 12.32 cut from its upper right corner.
    const qreal Fold = R.width() * 0.28;
    Sheet.moveTo(R.left(), R.top());
    Sheet.lineTo(R.right() - Fold, R.top());
    Sheet.lineTo(R.right(), R.top() + Fold);
    Sheet.lineTo(R.right(), R.bottom());
    Sheet.lineTo(R.left(), R.bottom());
    Sheet.closeSubpath();
    P.setPen(QPen(QColor(60, 60, 70), 2.5));
    P.setBrush(Fill);
    P.drawPath(Sheet);
    P.setBrush(QColor(210, 210, 220));
    // This triangle fills the inner half of the cut corner and reads as the flap; it keeps the
    // outline pen set for the sheet.
    P.drawPolygon(QPolygonF({QPointF(R.right() - Fold, R.top()), QPointF(R.right() - Fold, R.top() + Fold),
                             QPointF(R.right(), R.top() + Fold)}));
}

void DrawBadge(QPainter& P, const QRectF& R, const QColor& Color, const QString& Letter) {
    P.setPen(Qt::NoPen);
    P.setBrush(Color);
    P.drawRoundedRect(R, 6, 6);
    QFont Font("DejaVu Sans");
    Font.setBold(true);
    // Sized in pixels, not points, so the screen's DPI has no say and the letter scales with the
    // badge: a height of 32 gives 23.
    Font.setPixelSize(static_cast<int>(R.height() * 0.72));
    P.setFont(Font);
    P.setPen(Qt::white);
    P.drawText(R, Qt::AlignCenter, Letter);
}

void DrawRoundSign(QPainter& P, const QColor& Color, const QString& Sign) {
    // The white pen serves twice, as the ring around the disc and as the colour of the sign.
    P.setPen(QPen(Qt::white, 3));
    P.setBrush(Color);
    P.drawEllipse(QRectF(8, 8, Size - 16, Size - 16));
    QFont Font("DejaVu Serif");
    Font.setBold(true);
    Font.setPixelSize(38);
    P.setFont(Font);
    P.drawText(QRectF(8, 8, Size - 16, Size - 16), Qt::AlignCenter, Sign);
}

// One icon with a picture for each of the sizes it is shown at (the tool bar's 36
// pixels at scale factors 1, 2 and 4), each drawn anew rather than stretched.
QIcon DrawnIcon(const std::function<void(QPainter&)>& Paint) {
    QIcon Icon;
    for (const int Pixels : {Size / 2, Size, Size * 2}) {
        QPixmap Pixmap(Pixels, Pixels);
        Pixmap.fill(Qt::transparent);
        QPainter P(&Pixmap);
        P.setRenderHint(QPainter::Antialiasing);
        // Gives 0.5, 1 and 2 for 36, 72 and 144 pixels. Without the cast, 36 / 72 would be a
        // whole-number division and give 0.
        P.scale(static_cast<qreal>(Pixels) / Size, static_cast<qreal>(Pixels) / Size);
        Paint(P);
        // Painting must be finished before the icon takes the pixmap.
        P.end();
        Icon.addPixmap(Pixmap);
    }
    return Icon;
}

// Later shapes cover earlier ones, so the order of the calls within a case matters.
void Draw(QPainter& P, ToolPicture Picture) {
    switch (Picture) {
    case ToolPicture::Home: {
        P.setPen(QPen(QColor(60, 60, 70), 2.5));
        P.setBrush(QColor(250, 250, 250));
        P.drawRect(QRectF(18, 34, 36, 28));
        P.setBrush(QColor(200, 50, 40));
        // The roof's base at 38 lies below the wall's top at 34 and hides that edge.
        P.drawPolygon(QPolygonF({QPointF(10, 38), QPointF(36, 12), QPointF(62, 38)}));
        P.setBrush(QColor(90, 120, 170));
        // The door ends at 62 (44 + 18), the same line as the wall's bottom (34 + 28).
        P.drawRect(QRectF(31, 44, 10, 18));
        break;
    }
    case ToolPicture::Word:
        DrawPage(P, QRectF(14, 6, 44, 60), Qt::white);
        DrawBadge(P, QRectF(6, 30, 36, 32), QColor(40, 90, 180), "W");
        break;
    case ToolPicture::Presentation:
        DrawPage(P, QRectF(14, 6, 44, 60), Qt::white);
        DrawBadge(P, QRectF(6, 30, 36, 32), QColor(210, 80, 30), "P");
        break;
    case ToolPicture::Picture: {
        P.setPen(QPen(QColor(60, 60, 70), 2.5));
        P.setBrush(QColor(200, 230, 250));
        P.drawRect(QRectF(8, 14, 56, 44));
        // The sun and the hills have no outline; only the frame keeps one.
        P.setPen(Qt::NoPen);
        P.setBrush(QColor(250, 200, 40));
        P.drawEllipse(QRectF(44, 20, 12, 12));
        P.setBrush(QColor(60, 150, 70));
        P.drawPolygon(QPolygonF({QPointF(10, 56), QPointF(28, 30), QPointF(42, 48), QPointF(50, 40), QPointF(62, 56)}));
        break;
    }
    case ToolPicture::Watermark: {
        DrawPage(P, QRectF(14, 6, 44, 60), Qt::white);
        P.save();
        // Moves the origin to the middle of the word, so the turn goes around that point and the
        // text rectangle can be centred on 0,0. The negative angle makes the word rise to the
        // right.
        P.translate(36, 38);
        P.rotate(-45);
        QFont Font("DejaVu Sans");
        Font.setBold(true);
        // Small enough that the word stays within the sheet.
        Font.setPixelSize(13);
        P.setFont(Font);
        P.setPen(QColor(150, 150, 160));
        P.drawText(QRectF(-30, -10, 60, 20), Qt::AlignCenter, "DRAFT");
        P.restore();
        break;
    }
    case ToolPicture::About: DrawRoundSign(P, QColor(40, 120, 200), "i"); break;
    case ToolPicture::Help: DrawRoundSign(P, QColor(60, 160, 90), "?"); break;
    }
}

} // namespace

QIcon ToolIcon(ToolPicture Picture) {
    return DrawnIcon([Picture](QPainter& P) { Draw(P, Picture); });
}

QIcon ApplicationIcon() {
    return DrawnIcon([](QPainter& P) {
        DrawPage(P, QRectF(12, 4, 48, 64), Qt::white);
        P.setPen(Qt::NoPen);
        P.setBrush(QColor(200, 40, 40));
        // The band begins 6 units left of the page and ends 4 short of its right edge.
        P.drawRoundedRect(QRectF(6, 38, 50, 22), 4, 4);
        QFont Font("DejaVu Sans");
        Font.setBold(true);
        Font.setPixelSize(17);
        P.setFont(Font);
        P.setPen(Qt::white);
        P.drawText(QRectF(6, 38, 50, 22), Qt::AlignCenter, "PDF");
    });
}

void PaintPanelStrip(QPainter& P, const QRect& Area) {
    const int Height = Area.height();
    // Both ends share the same y, so the colour changes only from left to right.
    QLinearGradient Fill(Area.left(), 0, Area.right(), 0);
    Fill.setColorAt(0, QColor(30, 60, 110));
    Fill.setColorAt(1, QColor(70, 130, 190));
    P.fillRect(Area, Fill);
    P.setRenderHint(QPainter::Antialiasing);
    // The icon's engine picks its picture for the painter's device pixel ratio.
    ApplicationIcon().paint(&P, QRect(Area.left() + 4, Area.top() + 2, Height - 4, Height - 4));
    QFont Font("DejaVu Sans");
    Font.setBold(true);
    // Needs an Area at least 3 high, since a font's pixel size must be above 0. With a height of
    // 48 the letters get 16 and the icon a square of 44.
    Font.setPixelSize(Height / 3);
    P.setFont(Font);
    P.setPen(Qt::white);
    // The icon ends at left + Height, so the text starts 2 pixels after it and stops 2 before the
    // right edge.
    P.drawText(QRect(Area.left() + Height + 2, Area.top(), Area.width() - Height - 4, Height),
               Qt::AlignVCenter | Qt::AlignLeft, "to PDF");
}

} // namespace vellora
