// Draws the window's pictures into PNG files beside this file. Not part of the build:
// run it by hand after changing a picture, e.g.
//   g++ -std=c++20 -fPIC drawicons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/drawicons
//   QT_QPA_PLATFORM=offscreen /tmp/drawicons src/mainwindow/icons
// Every picture is drawn on a 16-unit grid and scaled to the size written.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <map>

namespace {

const QColor kOutline(60, 60, 60);
const QColor kPaper(255, 255, 255);
const QColor kGreen(40, 160, 60);
const QColor kRed(200, 40, 40);
const QColor kBlue(40, 90, 190);
const QColor kYellow(240, 190, 50);
const QColor kGrey(150, 150, 150);

using Draw = std::function<void(QPainter&)>;

// Sets only the pen; the brush stays as the last caller left it. The width is in grid units, so
// 1.0 becomes 3 pixels in a 48-pixel picture. Round caps make a line reach half its width beyond
// its end points.
void pen(QPainter& p, const QColor& c, double w = 1.0)
{
    QPen pn(c, w);
    pn.setJoinStyle(Qt::RoundJoin);
    pn.setCapStyle(Qt::RoundCap);
    p.setPen(pn);
}

// A sheet with its upper right corner cut off by 3 units, so w and h must be larger than 3. With
// the defaults the cut runs from (9.5, 1.5) to (12.5, 4.5).
void page(QPainter& p, double x = 2.5, double y = 1.5, double w = 10, double h = 13)
{
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + w - 3, y);
    path.lineTo(x + w, y + 3);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    path.closeSubpath();
    pen(p, kOutline);
    p.setBrush(kPaper);
    p.drawPath(path);
    // These two lines complete the folded corner inside the cut.
    p.drawLine(QPointF(x + w - 3, y), QPointF(x + w - 3, y + 3));
    p.drawLine(QPointF(x + w - 3, y + 3), QPointF(x + w, y + 3));
}

// Rows are 2 units apart whatever the count: y = 6 with 4 rows draws at 6, 8, 10 and 12, so the
// caller must choose a count that fits its page.
void lines(QPainter& p, double x, double y, int count, double w)
{
    pen(p, kGrey, 0.8);
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(x, y + i * 2), QPointF(x + w, y + i * 2));
}

// Fills a square box of side s whose upper left corner is (x, y), with the tip halfway down the
// right side: 3.5, 2, 11 gives (3.5, 2), (14.5, 7.5) and (3.5, 13).
void playTriangle(QPainter& p, double x, double y, double s, const QColor& c)
{
    QPolygonF t{QPointF(x, y), QPointF(x + s, y + s / 2), QPointF(x, y + s)};
    pen(p, c.darker(140), 0.8);
    p.setBrush(c);
    p.drawPolygon(t);
}

void square(QPainter& p, double x, double y, double s, const QColor& c)
{
    pen(p, c.darker(140), 0.8);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(x, y, s, s), 1, 1);
}

// Here (x, y) is the centre, unlike square and playTriangle, which take the upper left corner.
void dot(QPainter& p, double x, double y, double r, const QColor& c)
{
    pen(p, c.darker(150), 0.7);
    p.setBrush(c);
    p.drawEllipse(QPointF(x, y), r, r);
}

void cross(QPainter& p, double x, double y, double s)
{
    pen(p, kRed, 1.8);
    p.drawLine(QPointF(x, y), QPointF(x + s, y + s));
    p.drawLine(QPointF(x + s, y), QPointF(x, y + s));
}

void keyboard(QPainter& p)
{
    pen(p, kOutline);
    p.setBrush(QColor(225, 225, 225));
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 7), 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    // Two rows of five keys start at x = 3, 5.2, 7.4, 9.6 and 11.8; the last ends at 13, inside
    // the body's right edge at 14.5.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            p.drawRect(QRectF(3 + c * 2.2, 6 + r * 2, 1.2, 1.2));
    p.drawRect(QRectF(5, 10, 6, 0.9));
}

void camera(QPainter& p)
{
    pen(p, kOutline);
    p.setBrush(QColor(90, 100, 120));
    p.drawRoundedRect(QRectF(1.5, 5, 13, 8.5), 1.5, 1.5);
    p.drawRect(QRectF(5, 3, 5, 2));
    p.setBrush(QColor(200, 220, 240));
    p.drawEllipse(QPointF(8, 9.2), 2.8, 2.8);
    p.setBrush(kYellow);
    // The small yellow field gets no outline. The painter is left without a pen, so whatever is
    // drawn over the camera must set its own, as cross does.
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(11.5, 6, 1.6, 1.2));
}

// x0 is the left end and x1 the right end for both directions; the flag only chooses which end
// gets the head. To point left, pass right = false and do not swap the ends.
void arrow(QPainter& p, double y, bool right, const QColor& c, double x0 = 2, double x1 = 14)
{
    pen(p, c, 2.0);
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
    const double tip = right ? x1 : x0;
    const double back = right ? x1 - 3.5 : x0 + 3.5;
    // The tip goes one unit past the shaft. With the default ends a right arrow has its tip at 15
    // and the back of its head at 10.5; a left arrow has them at 1 and 5.5.
    QPolygonF head{QPointF(tip + (right ? 1 : -1), y), QPointF(back, y - 3), QPointF(back, y + 3)};
    // Without this the 2-unit pen of the shaft would also outline the head and make it larger.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(head);
}

// Both states share one shape and differ only in colour, so the sign does not move when one
// picture replaces the other.
void warning(QPainter& p, bool lit)
{
    QPolygonF t{QPointF(8, 1.5), QPointF(15, 14.5), QPointF(1, 14.5)};
    pen(p, lit ? QColor(120, 80, 0) : kGrey, 1);
    p.setBrush(lit ? kYellow : QColor(235, 235, 235));
    p.drawPolygon(t);
    pen(p, lit ? Qt::black : kGrey, 1.8);
    p.drawLine(QPointF(8, 6), QPointF(8, 10));
    // A point drawn with a round cap is a disc as wide as the pen, here 1.8 units.
    p.drawPoint(QPointF(8, 12.6));
}

std::map<QString, Draw> toolbarPictures()
{
    // The keys become the file names in main, so a new entry here is written without further
    // changes. Each drawing gets a fresh painter from write and need not restore pen or brush, but
    // within one drawing later shapes cover earlier ones.
    std::map<QString, Draw> d;
    d["new"] = [](QPainter& p) {
        page(p);
        dot(p, 12.5, 3.5, 2.2, kYellow);
    };
    d["open"] = [](QPainter& p) {
        pen(p, QColor(150, 110, 20));
        p.setBrush(QColor(220, 170, 60));
        p.drawRect(QRectF(1.5, 4, 12, 9.5));
        p.drawRect(QRectF(1.5, 3, 5, 1.5));
        p.setBrush(kYellow);
        // The slanted front comes last and covers most of the folder's back, which makes it look
        // open.
        QPolygonF front{QPointF(3.5, 7), QPointF(15, 7), QPointF(13.5, 13.5), QPointF(1.5, 13.5)};
        p.drawPolygon(front);
    };
    d["save"] = [](QPainter& p) {
        pen(p, QColor(20, 40, 90));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(QColor(200, 200, 210));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        // A bar in the body's colour on the white field reads as a gap in it.
        p.setBrush(kBlue);
        p.drawRect(QRectF(9.5, 2.5, 1.5, 3));
    };
    d["print"] = [](QPainter& p) {
        // The sheet is drawn before the printer body so that the body hides its lower edge; the
        // second sheet comes after the body and lies on top.
        page(p, 4, 1.5, 8, 6);
        pen(p, kOutline);
        p.setBrush(QColor(190, 190, 190));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 10, 8, 4.5));
        dot(p, 12.5, 8.5, 0.8, kGreen);
    };
    d["start"] = [](QPainter& p) { playTriangle(p, 3.5, 2, 11, kGreen); };
    d["stop"] = [](QPainter& p) { square(p, 3, 3, 10, kRed); };
    d["properties"] = [](QPainter& p) {
        // A nine-pin plug with its cable.
        QPolygonF plug{QPointF(1.5, 4), QPointF(14.5, 4), QPointF(13, 10), QPointF(3, 10)};
        pen(p, kOutline);
        p.setBrush(QColor(120, 140, 170));
        p.drawPolygon(plug);
        p.setPen(Qt::NoPen);
        p.setBrush(kPaper);
        // Five pins at x = 3.8 to 12.2 and, below them, four at x = 4.8 to 11.1, set in by one
        // unit to follow the narrowing plug.
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QPointF(3.8 + i * 2.1, 6), 0.7, 0.7);
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPointF(4.8 + i * 2.1, 8.2), 0.7, 0.7);
        pen(p, kOutline, 1.6);
        p.drawLine(QPointF(8, 10), QPointF(8, 15));
    };
    d["options"] = [](QPainter& p) {
        QPainterPath gear;
        const int teeth = 8;
        // Sixteen corners 22.5 degrees apart alternate between radius 7 and 5.2, which gives eight
        // pointed teeth. Corner 0 is at (15, 8) and corner 1 at about (12.8, 10).
        for (int i = 0; i < teeth * 2; ++i) {
            const double a = i * M_PI / teeth;
            const double r = (i % 2 == 0) ? 7 : 5.2;
            const QPointF pt(8 + r * std::cos(a), 8 + r * std::sin(a));
            if (i == 0)
                gear.moveTo(pt);
            else
                gear.lineTo(pt);
        }
        gear.closeSubpath();
        pen(p, kOutline);
        p.setBrush(QColor(170, 170, 180));
        p.drawPath(gear);
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
    };
    d["find"] = [](QPainter& p) {
        pen(p, kOutline, 1.2);
        p.setBrush(QColor(210, 230, 250));
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        pen(p, QColor(110, 70, 30), 2.5);
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    };
    d["clean"] = [](QPainter& p) {
        pen(p, QColor(120, 80, 30), 1.6);
        // The handle goes first so that the bristles cover its lower end.
        p.drawLine(QPointF(13.5, 1.5), QPointF(7.5, 8.5));
        QPolygonF bristles{QPointF(6, 7), QPointF(10, 10.5), QPointF(6, 15), QPointF(1, 13)};
        pen(p, QColor(150, 110, 20));
        p.setBrush(kYellow);
        p.drawPolygon(bristles);
        pen(p, QColor(150, 110, 20), 0.7);
        p.drawLine(QPointF(3.5, 13.5), QPointF(7, 9.5));
        p.drawLine(QPointF(5.5, 14.3), QPointF(8.5, 10.5));
    };
    // Shares its page and rows with "stoplog"; only the badge in the lower right tells the two
    // apart, so a change to the page belongs in both.
    d["startlog"] = [](QPainter& p) {
        page(p, 1.5, 1.5, 10, 13);
        lines(p, 3.5, 6, 4, 6);
        dot(p, 12, 12, 3, kGreen);
    };
    d["stoplog"] = [](QPainter& p) {
        page(p, 1.5, 1.5, 10, 13);
        lines(p, 3.5, 6, 4, 6);
        square(p, 9.5, 9.5, 5.5, kRed);
    };
    d["snapstart"] = [](QPainter& p) { camera(p); };
    d["snapstop"] = [](QPainter& p) {
        camera(p);
        cross(p, 9, 9, 6);
    };
    d["consoleon"] = [](QPainter& p) {
        keyboard(p);
        dot(p, 13, 3, 2.3, kGreen);
    };
    d["consoleoff"] = [](QPainter& p) {
        keyboard(p);
        cross(p, 9.5, 1, 5.5);
    };
    d["scriptrun"] = [](QPainter& p) {
        page(p, 1.5, 1.5, 10, 13);
        lines(p, 3.5, 5, 5, 5);
        playTriangle(p, 8.5, 7.5, 7, kGreen);
    };
    d["scriptpause"] = [](QPainter& p) {
        pen(p, QColor(20, 40, 90), 0.8);
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(3.5, 2.5, 3.5, 11), 0.8, 0.8);
        p.drawRoundedRect(QRectF(9, 2.5, 3.5, 11), 0.8, 0.8);
    };
    d["scriptstop"] = [](QPainter& p) {
        page(p, 1.5, 1.5, 10, 13);
        lines(p, 3.5, 5, 5, 5);
        square(p, 9, 8.5, 6, kRed);
    };
    d["overload1"] = [](QPainter& p) { warning(p, true); };
    d["overload2"] = [](QPainter& p) { warning(p, false); };
    d["link"] = [](QPainter& p) {
        dot(p, 8, 8, 6.5, kBlue);
        pen(p, kPaper, 1.8);
        p.drawLine(QPointF(4.5, 8), QPointF(11, 8));
        p.drawLine(QPointF(8.5, 5), QPointF(11.5, 8));
        p.drawLine(QPointF(8.5, 11), QPointF(11.5, 8));
    };
    d["collapsed"] = [](QPainter& p) {
        pen(p, kOutline);
        p.setBrush(QColor(225, 230, 240));
        p.drawRect(QRectF(4.5, 0.5, 7, 15));
        pen(p, kGrey, 0.8);
        // Six rows from y = 2.5 to 13.5, inside the bar that ends at 15.5.
        for (int i = 0; i < 6; ++i)
            p.drawLine(QPointF(6, 2.5 + i * 2.2), QPointF(10, 2.5 + i * 2.2));
    };
    return d;
}

// Activity pictures 1..10: 1 both directions, 2 send side or channel 1, 3 receive side
// or channel 2, 4 running without traffic, 5 stopped; 6..10 the same in Monitoring.
void activity(QPainter& p, int index)
{
    const bool monitoring = index > 5;
    // Folds 6..10 onto 1..5 so that both sets share the colour choice below: index 8 becomes kind
    // 3, with the upper arrow idle and the lower one blue.
    const int kind = monitoring ? index - 5 : index;
    const QColor idle(80, 120, 90);
    const QColor off(185, 185, 185);
    // Stopped is tested first and greys both arrows. Kind 1 colours both, kinds 2 and 3 one each,
    // and kind 4 falls through to idle for both.
    const QColor top = kind == 5 ? off : (kind == 1 || kind == 2) ? kRed : idle;
    const QColor bottom = kind == 5 ? off : (kind == 1 || kind == 3) ? kBlue : idle;
    if (monitoring) {
        // In Monitoring both arrows point right and end at x = 10, with tips at 11, which leaves
        // room for the vertical bar at 14. Otherwise they run in opposite directions over the full
        // width.
        arrow(p, 4.5, true, top, 1.5, 10);
        arrow(p, 11.5, true, bottom, 1.5, 10);
        pen(p, kind == 5 ? off : kOutline, 1.4);
        p.drawLine(QPointF(14, 1.5), QPointF(14, 14.5));
    } else {
        arrow(p, 4.5, true, top);
        arrow(p, 11.5, false, bottom);
    }
}

void applicationIcon(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 70, 140));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    pen(p, QColor(255, 255, 255), 2.2);
    p.drawLine(QPointF(3.5, 4), QPointF(12.5, 4));
    p.drawLine(QPointF(8, 4), QPointF(8, 12.5));
    pen(p, QColor(120, 220, 140), 1.2);
    QPainterPath wave;
    wave.moveTo(2, 13.5);
    // The control points at 10.5 only pull the curve: its top is at y = 11.25. drawPath also fills
    // the open curve, but the brush still has the background colour, so the fill does not show.
    wave.cubicTo(4, 10.5, 5, 10.5, 6.5, 13.5);
    p.drawPath(wave);
    QPainterPath wave2;
    wave2.moveTo(9.5, 13.5);
    wave2.cubicTo(11, 10.5, 12, 10.5, 14, 13.5);
    p.drawPath(wave2);
}

// The product picture of the About dialog: the program icon's mark with the two
// directions of a line between two devices.
void productPicture(QPainter& p)
{
    // The gradient's end points are in grid units like the shapes, so it runs from corner to
    // corner at any output size.
    QLinearGradient fill(0, 0, 16, 16);
    fill.setColorAt(0, QColor(50, 100, 180));
    fill.setColorAt(1, QColor(20, 50, 110));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    // Two devices and the line between them with its two directions.
    pen(p, QColor(230, 235, 245), 0.5);
    p.setBrush(QColor(200, 210, 230));
    p.drawRoundedRect(QRectF(1.5, 9.5, 3, 4.5), 0.6, 0.6);
    p.drawRoundedRect(QRectF(11.5, 9.5, 3, 4.5), 0.6, 0.6);
    // The heads add one unit, so the tips lie at 10.8 and 5.2, between the devices, whose facing
    // edges are at 4.5 and 11.5.
    arrow(p, 10.8, true, QColor(240, 90, 80), 5.3, 9.8);
    arrow(p, 12.9, false, QColor(120, 200, 250), 6.2, 10.7);
    // The letter.
    pen(p, QColor(255, 255, 255), 1.8);
    p.drawLine(QPointF(4, 2.5), QPointF(12, 2.5));
    p.drawLine(QPointF(8, 2.5), QPointF(8, 7));
}

// Small pictures of the Welcome dialog's options.
std::map<QString, Draw> welcomePictures()
{
    // The first five keys must match kOptionPictures in frmwelcome.cpp, and "skip" is the name
    // used there beside the check box. A renamed key leaves that label without its picture.
    std::map<QString, Draw> d;
    d["sample"] = [](QPainter& p) {
        page(p, 1.5, 1.5, 10, 13);
        lines(p, 3.5, 5, 5, 5);
        playTriangle(p, 8.5, 7.5, 7, kGreen);
    };
    d["script"] = [](QPainter& p) {
        page(p, 1.5, 1.5, 10, 13);
        lines(p, 3.5, 5, 5, 5);
        pen(p, QColor(150, 110, 20));
        p.setBrush(kYellow);
        p.drawRect(QRectF(8, 9, 7, 5.5));
    };
    d["samples"] = [](QPainter& p) {
        pen(p, QColor(150, 110, 20));
        p.setBrush(QColor(220, 170, 60));
        p.drawRect(QRectF(1.5, 4, 13, 10));
        p.drawRect(QRectF(1.5, 3, 5, 1.5));
        p.setBrush(kYellow);
        p.drawRect(QRectF(1.5, 6, 13, 8));
        QPolygonF star;
        // Ten corners 36 degrees apart alternate between radius 3.2 and 1.4 around (8, 10), giving
        // a five-pointed star. As y grows downwards, the start angle of -90 degrees puts the first
        // tip at the top, at (8, 6.8).
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double r = i % 2 == 0 ? 3.2 : 1.4;
            star << QPointF(8 + r * std::cos(a), 10 + r * std::sin(a));
        }
        pen(p, QColor(160, 60, 20), 0.6);
        p.setBrush(QColor(240, 120, 40));
        p.drawPolygon(star);
    };
    d["project"] = [](QPainter& p) {
        pen(p, kOutline);
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 2.5, 13, 2.5));
        pen(p, kGrey, 0.8);
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(3, 7 + i * 2.2), QPointF(13, 7 + i * 2.2));
        // Runs from the lower edge of the blue bar to the bottom of the frame, still with the grey
        // pen of the rows.
        p.drawLine(QPointF(6, 5), QPointF(6, 13.5));
    };
    d["blank"] = [](QPainter& p) {
        page(p);
        dot(p, 12.5, 3.5, 2.2, kYellow);
    };
    d["skip"] = [](QPainter& p) {
        pen(p, kOutline);
        p.setBrush(kPaper);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        pen(p, kGreen, 2);
        p.drawLine(QPointF(4.5, 8), QPointF(7, 11));
        p.drawLine(QPointF(7, 11), QPointF(12, 4.5));
    };
    return d;
}

// Draws one picture into a square PNG and returns whether it could be saved. The folder must exist
// already, since saving does not create it.
bool write(const QString& path, int size, const Draw& draw)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before drawing; whatever the
    // drawing leaves uncovered stays transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 16-unit grid to the picture: 24 pixels give a factor of 1.5. Dividing by 16.0
    // matters, because integer division would give 1 for both 20 and 24.
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    // Painting is finished before the image is read for saving.
    p.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    // Results are collected with &=, which still calls write after an earlier failure, so one bad
    // file does not stop the rest.
    bool ok = true;
    for (int size : {16, 20}) {
        // Also creates the output folder itself if it is missing, which the app pictures written
        // straight into it depend on. The result is not checked here; a missing folder shows up as
        // failed writes.
        out.mkpath(QString::number(size));
        for (const auto& [name, draw] : toolbarPictures())
            ok &= write(out.filePath(QStringLiteral("%1/%2.png").arg(size).arg(name)), size, draw);
    }
    out.mkpath(QStringLiteral("activity"));
    // The loop value is both the file name and the activity index; the lambda copies it to give
    // the function the one-parameter form of Draw.
    for (int i = 1; i <= 10; ++i)
        ok &= write(out.filePath(QStringLiteral("activity/%1.png").arg(i)), 16,
                    [i](QPainter& p) { activity(p, i); });
    for (int size : {16, 32, 48})
        ok &= write(out.filePath(QStringLiteral("app%1.png").arg(size)), size, applicationIcon);
    out.mkpath(QStringLiteral("dialogs"));
    ok &= write(out.filePath(QStringLiteral("dialogs/product64.png")), 64, productPicture);
    for (const auto& [name, draw] : welcomePictures())
        ok &= write(out.filePath(QStringLiteral("dialogs/%1.png").arg(name)), 24, draw);
    // One failed picture is enough for exit code 1, so a calling script can notice it.
    return ok ? 0 : 1;
}
