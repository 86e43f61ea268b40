/*
 * Makes QIcon objects that draw an SVG file through a custom icon engine. Every copy of an icon
 * shares one Picture, which parses the file only when a size or pixmap is first asked for and
 * keeps each pixmap drawn, keyed by size and mode. Normal and active pixmaps are rendered from the
 * SVG. Disabled and selected ones come from the style, made from the normal pixmap. isNull() only
 * checks that the file exists, so laying out widgets never parses it.
 */
#include "binview/shell/vectoricon.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <memory>
#include <optional>

namespace binview {
namespace {

// What every copy of one icon shares: the parsed picture and the pixmaps drawn from it.
struct Picture {
    explicit Picture(QString file) : path(std::move(file)) {}
    QSvgRenderer *renderer()
    {
        // Parsed only once; a file that fails to parse stays parsed and invalid, and is not tried
        // again.
        if (!parsed)
            parsed = std::make_unique<QSvgRenderer>(path);
        return parsed->isValid() ? parsed.get() : nullptr;
    }
    bool exists()
    {
        // The file system is asked once; the answer is kept even if the file appears later.
        if (!found)
            found = QFile::exists(path);
        return *found;
    }
    QString path;
    std::optional<bool> found;
    std::unique_ptr<QSvgRenderer> parsed;
    QHash<quint64, QPixmap> drawn; // by size and mode
};

class VectorIconEngine final : public QIconEngine {
public:
    explicit VectorIconEngine(std::shared_ptr<Picture> picture) : picture_(std::move(picture)) {}

    // Clones share the Picture, so QIcon copies reuse one parse and one pixmap cache.
    QIconEngine *clone() const override { return new VectorIconEngine(picture_); }
    QString key() const override { return QStringLiteral("binview-vector"); }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        QSvgRenderer *renderer = picture_->renderer();
        // Fits inside the size asked while keeping the picture's shape: a 24x16 picture asked for
        // 32x32 gives 32x21. An unparsable picture gives an empty size.
        return renderer ? renderer->defaultSize().scaled(size, Qt::KeepAspectRatio) : QSize();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize fitted = actualSize(size, mode, state);
        if (fitted.isEmpty())
            return QPixmap();
        // Width from bit 34, height from bit 4, mode in the low four bits: 32x21 Normal gives
        // (32<<34)|(21<<4)|0.
        const quint64 key =
            (quint64(quint32(fitted.width())) << 34) | (quint64(quint32(fitted.height())) << 4) | quint64(mode);
        if (const auto it = picture_->drawn.constFind(key); it != picture_->drawn.cend())
            return *it;
        QPixmap drawn;
        if (mode == QIcon::Normal || mode == QIcon::Active) {
            QImage image(fitted, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // The renderer is valid here, since an invalid one made fitted empty above.
            picture_->renderer()->render(&painter, QRectF(QPointF(0, 0), fitted));
            painter.end();
            drawn = QPixmap::fromImage(std::move(image));
        } else {
            // Disabled and selected looks as the style makes them from the normal picture.
            const QPixmap normal = pixmap(size, QIcon::Normal, state);
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            // Without a QApplication there is no widget style, and the normal picture is used
            // unchanged.
            drawn = qobject_cast<QApplication *>(QCoreApplication::instance())
                        ? QApplication::style()->generatedIconPixmap(mode, normal, &option)
                        : normal;
        }
        picture_->drawn.insert(key, drawn);
        return drawn;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Drawn at device pixels: a 16x16 rect at ratio 1.5 asks for a 24x24 pixmap, shown back at
        // 16x16.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap(rect.size() * scale, mode, state);
        drawn.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, drawn);
    }

    // Without parsing the picture: widgets ask while they are laid out, long before drawing.
    bool isNull() override { return !picture_->exists(); }

private:
    std::shared_ptr<Picture> picture_;
};

} // namespace

QIcon vectorIcon(const QString &path)
{
    return QIcon(new VectorIconEngine(std::make_shared<Picture>(path)));
}

} // namespace binview
