// Build-time tool: writes the user guide PDF from its text source and the colour legend picture.
//
//   binview_helpdoc <guide.txt> <guide.pdf> <legend.jpg> [picture folder]
//
// Guide markup, one construct per line: "# " title, "## " section, "- " list item, "1. " numbered
// item, "> " note, "@legend" the colour legend, "@image <path> <caption>" a picture relative to
// the picture folder (left out when missing); other lines are paragraph text.

#include "binview/maintenance/legend.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

// Escaping comes first, so the <b> tags added here are the only markup left. The lazy match pairs
// the nearest markers: "**a** and **b**" gives two bold runs, and a lone "**" stays as typed.
QString inline_(const QString &text)
{
    QString html = text.toHtmlEscaped();
    static const QRegularExpression bold(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    html.replace(bold, QStringLiteral("<b>\\1</b>"));
    return html;
}

// The markup, plus how many pictures were registered so far, which is also the number the next
// picture's resource name takes.
struct Guide {
    QString html;
    int images = 0;
};

// The guide's HTML, a line of its source at a time.
class GuideWriter {
public:
    GuideWriter(const QString &pictureFolder, QTextDocument &doc, const QImage &legend)
        : pictureFolder_(pictureFolder), doc_(doc), legend_(legend)
    {
        out_.html = QStringLiteral("<html><body>");
    }

    // Lines arrive trimmed. A blank line ends the paragraph and any open list; headings, notes and
    // pictures close them first; list items keep a list of the same kind open. Plain lines are
    // appended with no separator, so "ab" followed by "cd" becomes one paragraph "abcd".
    void add(const QString &line)
    {
        // "12. text" captures "text"; "1.text" has no blank after the dot, so it falls through to
        // paragraph text.
        static const QRegularExpression numbered(QStringLiteral("^\\d+\\.\\s+(.*)$"));
        if (line.isEmpty()) {
            endBlock();
        } else if (line.startsWith(QStringLiteral("## "))) {
            endBlock();
            out_.html += QStringLiteral("<h2>") + inline_(line.mid(3)) + QStringLiteral("</h2>");
        } else if (line.startsWith(QStringLiteral("# "))) {
            endBlock();
            out_.html += QStringLiteral("<h1 align=\"center\">") + inline_(line.mid(2)) + QStringLiteral("</h1>");
        } else if (line.startsWith(QStringLiteral("- "))) {
            item(List::Bullets, line.mid(2));
        } else if (const auto m = numbered.match(line); m.hasMatch()) {
            item(List::Numbers, m.captured(1));
        } else if (line.startsWith(QStringLiteral("> "))) {
            endBlock();
            out_.html += QStringLiteral("<table width=\"100%\" cellpadding=\"6\" bgcolor=\"#fff6d8\"><tr><td>") +
                         inline_(line.mid(2)) + QStringLiteral("</td></tr></table>");
        } else if (line == QStringLiteral("@legend")) {
            endBlock();
            addImage(legend_, QStringLiteral("库位颜色说明（打印库位图时印在库位图下方）"), 380);
        } else if (line.startsWith(QStringLiteral("@image "))) {
            endBlock();
            // "@image shots/a.png 入库界面" gives file "shots/a.png" and caption "入库界面"; with no blank
            // the whole rest is the file and the caption is empty, so a file name cannot contain a
            // blank.
            const QString rest = line.mid(7).trimmed();
            const qsizetype space = rest.indexOf(u' ');
            const QString file = space < 0 ? rest : rest.left(space);
            const QString caption = space < 0 ? QString() : rest.mid(space + 1).trimmed();
            // A picture that is missing or unreadable loads as a null image, and the line then
            // adds nothing.
            const QImage image(pictureFolder_ + u'/' + file);
            if (!image.isNull())
                addImage(image, caption, 440);
        } else {
            paragraph_ += line;
        }
    }

    // Flushes the last paragraph or list before closing the body; call it once, after the last
    // add.
    Guide finish()
    {
        endBlock();
        out_.html += QStringLiteral("</body></html>");
        return out_;
    }

private:
    enum class List { None, Bullets, Numbers };

    void endBlock()
    {
        if (!paragraph_.isEmpty())
            out_.html += QStringLiteral("<p>") + inline_(paragraph_) + QStringLiteral("</p>");
        paragraph_.clear();
        closeList();
    }
    void closeList()
    {
        if (list_ == List::Bullets)
            out_.html += QStringLiteral("</ul>");
        else if (list_ == List::Numbers)
            out_.html += QStringLiteral("</ol>");
        list_ = List::None;
    }
    // A paragraph in progress is written before the item. Moving from bullets to numbers closes
    // the <ul> and opens an <ol>.
    void item(List kind, const QString &text)
    {
        if (!paragraph_.isEmpty())
            out_.html += QStringLiteral("<p>") + inline_(paragraph_) + QStringLiteral("</p>");
        paragraph_.clear();
        if (list_ != kind) {
            closeList();
            out_.html += kind == List::Bullets ? QStringLiteral("<ul>") : QStringLiteral("<ol>");
            list_ = kind;
        }
        out_.html += QStringLiteral("<li>") + inline_(text) + QStringLiteral("</li>");
    }
    void addImage(const QImage &image, const QString &caption, int width)
    {
        // Names run image0, image1, and so on; the <img> tag refers to the resource registered on
        // doc_ under that same name.
        const QString name = QStringLiteral("image%1").arg(out_.images++);
        doc_.addResource(QTextDocument::ImageResource, QUrl(name), image);
        // The height keeps the aspect ratio: an 800x600 picture at width 440 gets 600*440/800 =
        // 330. max(1, ...) avoids dividing by zero for an image of zero width.
        const int height = image.height() * width / std::max(1, image.width());
        out_.html += QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"%2\" height=\"%3\"><br>"
                                    "<span style=\"color:#555555; font-size:9pt\">%4</span></p>")
                         .arg(name)
                         .arg(width)
                         .arg(height)
                         .arg(caption.toHtmlEscaped());
    }

    const QString pictureFolder_;
    QTextDocument &doc_;
    // Held by reference, so the image passed in must outlive the writer, as main's legend does.
    const QImage &legend_;
    Guide out_;
    List list_ = List::None;
    QString paragraph_;
};

// Splitting on '\n' and then trimming removes a trailing '\r' and any indentation, so markers may
// be indented.
Guide toHtml(const QString &source, const QString &pictureFolder, QTextDocument &doc, const QImage &legend)
{
    GuideWriter writer(pictureFolder, doc, legend);
    for (const QString &raw : source.split(u'\n'))
        writer.add(raw.trimmed());
    return writer.finish();
}

// Both files are made in memory and then replaced atomically, the buffered data flushed and
// checked before the commit (which alone misses a failed final flush): a full disk fails the
// build instead of leaving a truncated file.
bool writeChecked(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    // Empty data counts as failure, so an image or PDF that came out empty never replaces the
    // previous file.
    if (data.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeLegend(const QImage &legend, const QString &path)
{
    QByteArray data;
    QBuffer buffer(&data);
    // The legend is encoded as JPEG at quality 92 into memory, then goes through the same checked
    // replacement as the guide.
    return buffer.open(QIODevice::WriteOnly) && legend.save(&buffer, "JPG", 92) && writeChecked(path, data);
}

bool writeGuide(QTextDocument &doc, const QString &path)
{
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    {
        // The writer lives only inside this block, so it is destroyed before the buffer's bytes go
        // to writeChecked.
        QPdfWriter pdf(&buffer);
        pdf.setTitle(QStringLiteral("成品仓库库位管理系统 使用说明"));
        pdf.setCreator(QStringLiteral("binview"));
        // 300 dpi on A4 portrait with 18 mm margins on every side.
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                      QPageLayout::Millimeter));
        doc.print(&pdf);
    }
    return writeChecked(path, data);
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts, images and PDF painting need a GUI application object even though no window opens.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exit code 2 means wrong usage and 1 means a file could not be read or written.
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: binview_helpdoc <guide.txt> <guide.pdf> <legend.jpg> [picture folder]\n");
        return 2;
    }
    const QString source = args.at(1);
    const QString pdf = args.at(2);
    const QString legendPath = args.at(3);
    // The picture folder defaults to the folder of the guide source.
    const QString pictures = args.size() > 4 ? args.at(4) : QFileInfo(source).absolutePath();

    // The legend file is written before the guide is read, so a failure there stops the run early.
    // The same image is embedded wherever the guide has "@legend".
    const QImage legend = binview::colourLegend();
    if (!writeLegend(legend, legendPath)) {
        std::fprintf(stderr, "binview_helpdoc: cannot write %s\n", qPrintable(legendPath));
        return 1;
    }

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "binview_helpdoc: cannot read %s\n", qPrintable(source));
        return 1;
    }
    QTextDocument doc;
    QFont font(QStringLiteral("WenQuanYi Micro Hei"), 11);
    font.setStyleHint(QFont::SansSerif);
    doc.setDefaultFont(font);
    doc.setDefaultStyleSheet(QStringLiteral("h1 { font-size: 20pt; color: #1d3c6e; }"
                                            "h2 { font-size: 14pt; color: #1d3c6e; margin-top: 14px; }"
                                            "p, li { line-height: 140%; }"));
    // toHtml registers the pictures on doc while it builds the markup, so it runs before setHtml
    // loads that markup.
    const Guide guide = toHtml(QString::fromUtf8(in.readAll()), pictures, doc, legend);
    doc.setHtml(guide.html);
    if (!writeGuide(doc, pdf)) {
        std::fprintf(stderr, "binview_helpdoc: cannot write %s\n", qPrintable(pdf));
        return 1;
    }
    return 0;
}
