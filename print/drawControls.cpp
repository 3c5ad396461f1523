#include "drawControls.h"

#include <algorithm>
#include <cmath>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>

#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>

#include "PrintDocument.h"
#include "TStringGrid.h"
#include "officeDate.h"

namespace {

const QColor silver(192, 192, 192);
const QColor grey(128, 128, 128);

// Captions of buttons and group boxes show '&' as an underlined shortcut;
// "&&" is a real ampersand.
QString withoutMnemonic(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

QString labelText(const QLabel& label)
{
    const QString text = label.text();
    const bool rich = label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

int horizontal(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return Qt::AlignRight;
    if (a & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

int vertical(Qt::Alignment a)
{
    if (a & Qt::AlignTop)
        return Qt::AlignTop;
    if (a & Qt::AlignBottom)
        return Qt::AlignBottom;
    return Qt::AlignVCenter;
}

// Settles the layouts of a window that has not been shown, parents before
// children, so that every control has the geometry it will have on screen.
void settleLayouts(QWidget& container)
{
    if (container.isVisible())
        return;
    container.ensurePolished();
    if (container.isWindow() && !container.testAttribute(Qt::WA_Resized))
        container.adjustSize();
    if (QLayout* l = container.layout())
        l->activate();
    for (QWidget* w : container.findChildren<QWidget*>()) {
        if (QLayout* l = w->layout()) {
            l->invalidate();
            l->activate();
        }
    }
}

class ControlPrinter {
public:
    ControlPrinter(PrintDocument& doc) : doc_(doc), startPage_(doc.currentPage()), lastPage_(startPage_) {}

    // The visible child controls of parent, drawn relative to (x, y).
    void children(const QWidget& parent, double x, double y)
    {
        for (QObject* o : parent.children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || !w->isVisibleTo(&parent))
                continue;
            // Invariant: every control starts on the page where drawing began;
            // only a grid or memo runs on to later pages.
            doc_.setCurrentPage(startPage_);
            control(*w, x + w->x(), y + w->y());
            lastPage_ = std::max(lastPage_, doc_.currentPage());
        }
        doc_.setCurrentPage(lastPage_);
    }

private:
    void control(const QWidget& w, double left, double top)
    {
        const QRectF box(left, top, w.width(), w.height());
        if (auto* grid = qobject_cast<const TStringGrid*>(&w)) {
            doc_.drawGrid(left, top, *grid, doc_.lastTextColumn());
        } else if (auto* date = qobject_cast<const QDateTimeEdit*>(&w)) {
            const QString text = officeDateText(date->date());
            line(box, Qt::AlignLeft, text, w.font());
        } else if (auto* spin = qobject_cast<const QAbstractSpinBox*>(&w)) {
            line(box, horizontal(spin->alignment()) == Qt::AlignRight ? Qt::AlignRight : Qt::AlignLeft,
                 spin->text(), w.font());
        } else if (auto* edit = qobject_cast<const QLineEdit*>(&w)) {
            // displayText: a password edit prints its stars, never the password.
            line(box, horizontal(edit->alignment()) == Qt::AlignRight ? Qt::AlignRight : Qt::AlignLeft,
                 edit->displayText(), w.font());
        } else if (auto* combo = qobject_cast<const QComboBox*>(&w)) {
            line(box, Qt::AlignLeft, combo->currentText(), w.font());
        } else if (auto* memo = qobject_cast<const QPlainTextEdit*>(&w)) {
            lines(box, memo->toPlainText(), w.font(), 3, memo->lineWrapMode() != QPlainTextEdit::NoWrap);
        } else if (auto* rich = qobject_cast<const QTextEdit*>(&w)) {
            lines(box, rich->toPlainText(), w.font(), 0, rich->lineWrapMode() != QTextEdit::NoWrap);
        } else if (auto* check = qobject_cast<const QCheckBox*>(&w)) {
            checkBox(left, top, withoutMnemonic(check->text()), w.font(), check->isChecked());
        } else if (auto* radio = qobject_cast<const QRadioButton*>(&w)) {
            radioButton(left, top, withoutMnemonic(radio->text()), w.font(), radio->isChecked());
        } else if (auto* group = qobject_cast<const QGroupBox*>(&w)) {
            doc_.drawRect(box, QPen(silver));
            frameCaption(left, top, withoutMnemonic(group->title()), w.font());
            children(w, left, top);
        } else if (auto* list = qobject_cast<const QListWidget*>(&w)) {
            checkList(box, *list);
        } else if (auto* label = qobject_cast<const QLabel*>(&w)) {
            labelControl(box, *label);
        } else if (auto* frame = qobject_cast<const QFrame*>(&w); frame && frame->metaObject() == &QFrame::staticMetaObject) {
            panel(box, *frame);
        } else if (w.metaObject() == &QWidget::staticMetaObject) {
            children(w, left, top);   // a plain container: a panel without bevel
        }
    }

    // One line of text in the control's box, vertically centred.
    void line(const QRectF& box, int align, const QString& text, const QFont& font)
    {
        if (!text.isEmpty())
            doc_.drawText(box, align | Qt::AlignVCenter | Qt::TextDontClip, text, font);
    }

    // Memo and rich edit: one line under another, step = font height + extra.
    // The paragraphs are broken where the control breaks them on screen. A
    // line that would reach below the page height minus 80 starts a new page,
    // the rest continuing from y 50.
    void lines(const QRectF& box, const QString& text, const QFont& widgetFont, double extra, bool wrap)
    {
        const QFont font = PrintDocument::canvasFont(widgetFont);
        const QFontMetricsF fm(font);
        const double height = fm.height();
        const double width = std::max(20.0, box.width() - 8);
        QStringList shown;
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            if (!wrap || paragraph.isEmpty()) {
                shown << paragraph;
                continue;
            }
            QTextLayout layout(paragraph, font);
            layout.beginLayout();
            for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                l.setLineWidth(width);
                shown << paragraph.mid(l.textStart(), l.textLength());
            }
            layout.endLayout();
        }
        const double limit = doc_.pageHeight() - 80;
        double y = box.top();
        bool pageTop = false;   // a fresh page takes at least one line
        for (const QString& l : shown) {
            if (y + height > limit && !pageTop) {
                doc_.newPage();
                y = 50;
                pageTop = true;
            } else {
                pageTop = false;
            }
            if (!l.trimmed().isEmpty())
                doc_.drawText(QRectF(box.left(), y, width, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                              l, font);
            y += height + extra;
        }
    }

    // The caption beside a box or circle 20 pixels high.
    void caption(double left, double top, const QString& text, const QFont& widgetFont)
    {
        if (text.isEmpty())
            return;
        const QFont font = PrintDocument::canvasFont(widgetFont);
        const QFontMetricsF fm(font);
        doc_.drawText(QRectF(left, top + 10 - fm.height() / 2, fm.horizontalAdvance(text), fm.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text, font);
    }

    void tick(const QRectF& square)
    {
        const QPen pen(Qt::black, std::max(1.5, square.width() / 10));
        const double x = square.left(), y = square.top(), s = square.width();
        doc_.drawLine(x + s * 0.2, y + s * 0.5, x + s * 0.42, y + s * 0.75, pen);
        doc_.drawLine(x + s * 0.42, y + s * 0.75, x + s * 0.8, y + s * 0.22, pen);
    }

    void checkBox(double left, double top, const QString& text, const QFont& font, bool ticked)
    {
        const QRectF square(left - 10, top, 20, 20);
        doc_.drawRect(square, QPen(Qt::black));
        if (ticked)
            tick(square);
        caption(left + 20, top, text, font);
    }

    void radioButton(double left, double top, const QString& text, const QFont& font, bool selected)
    {
        doc_.drawEllipse(QRectF(QPointF(left + 3, top + 3), QPointF(left + 17, top + 17)), QPen(Qt::black));
        if (selected)
            doc_.drawEllipse(QRectF(QPointF(left + 7, top + 7), QPointF(left + 13, top + 13)), QPen(Qt::black),
                             QBrush(Qt::black));
        caption(left + 23, top, text, font);
    }

    // A panel's or group box's caption sits on its top edge, a blank on each
    // side, on white so the frame does not run through it.
    void frameCaption(double left, double top, const QString& title, const QFont& widgetFont)
    {
        if (title.isEmpty())
            return;
        const QString text = QLatin1Char(' ') + title + QLatin1Char(' ');
        const QFont font = PrintDocument::canvasFont(widgetFont);
        const QFontMetricsF fm(font);
        const QRectF box(left + 20, top - 7, fm.horizontalAdvance(text), fm.height());
        doc_.drawRect(box, Qt::NoPen, QBrush(Qt::white));
        doc_.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text, font);
    }

    void panel(const QRectF& box, const QFrame& frame)
    {
        switch (frame.frameShape()) {
        case QFrame::HLine:
            doc_.drawLine(box.left(), box.center().y(), box.right(), box.center().y());
            return;
        case QFrame::VLine:
            doc_.drawLine(box.center().x(), box.top(), box.center().x(), box.bottom());
            return;
        case QFrame::NoFrame:
            break;
        default:
            doc_.drawRect(box, QPen(silver));
            break;
        }
        children(frame, box.left(), box.top());
    }

    // A list of check boxes: a silver frame, each item a 15-pixel box with its
    // text 30 pixels in. Lists without check boxes are not printed.
    void checkList(const QRectF& box, const QListWidget& list)
    {
        bool checkable = false;
        for (int i = 0; i < list.count() && !checkable; ++i)
            checkable = list.item(i)->flags() & Qt::ItemIsUserCheckable;
        if (!checkable)
            return;
        doc_.drawRect(box, QPen(silver));
        const QFont font = PrintDocument::canvasFont(list.font());
        const double step = std::max(17.0, QFontMetricsF(font).height() + 2);
        double y = box.top() + 2;
        for (int i = 0; i < list.count(); ++i) {
            const QListWidgetItem* item = list.item(i);
            if (item->isHidden())
                continue;
            const QRectF square(box.left() + 5, y + (step - 15) / 2, 15, 15);
            doc_.drawRect(square, QPen(Qt::black));
            if (item->checkState() == Qt::Checked)
                tick(square);
            doc_.drawText(QRectF(box.left() + 30, y, std::max(0.0, box.width() - 32), step),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, item->text(), font);
            y += step;
        }
    }

    void labelControl(const QRectF& box, const QLabel& label)
    {
        const QPixmap picture = label.pixmap();
        if (!picture.isNull()) {
            // A scaled picture fills its box keeping its proportions (the
            // smaller ratio); otherwise it prints at its natural size.
            QSizeF size = picture.deviceIndependentSize();
            if (label.hasScaledContents() && size.width() > 0 && size.height() > 0) {
                const double ratio = std::min(box.width() / size.width(), box.height() / size.height());
                size *= ratio;
            }
            doc_.drawImage(QRectF(box.topLeft(), size), picture.toImage());
            return;
        }
        const QString text = labelText(label);
        const QColor colour = label.palette().color(label.foregroundRole());
        // Grey labels are screen hints, not part of the form.
        if (text.isEmpty() || colour.rgb() == grey.rgb())
            return;
        int flags = horizontal(label.alignment()) | vertical(label.alignment()) | Qt::TextDontClip;
        if (label.wordWrap())
            flags |= Qt::TextWordWrap;
        doc_.drawText(box, flags, text, label.font(), colour);
    }

    PrintDocument& doc_;
    int startPage_;
    int lastPage_;
};

}  // namespace

void drawControls(PrintDocument& doc, QWidget& container, double x, double y, bool allComponents)
{
    (void)allComponents;   // the same tree either way (see the header)
    settleLayouts(container);
    // One step, so that a new layout draws the window again as a whole,
    // grids and memos running on to the pages the new paper gives them.
    QWidget* window = &container;
    doc.addStep([window, x, y](PrintDocument& d) { ControlPrinter(d).children(*window, x, y); }, {window});
}
