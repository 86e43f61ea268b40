#pragma once
// The scan field of the main window. A keyboard-wedge scanner types a code and Enter: typed
// anywhere in the main window outside an edit box, the keys land here (Ctrl+F too). An order
// number lists its orders and flashes its bins on the map; a bin code opens its zone page, flashes
// the bin and shows its orders in the balloon; anything else is said to be unknown.

#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace binview {

class BinTile;
class MainWindow;
class ShellHost;

class ScanField : public QLineEdit {
    Q_OBJECT
public:
    ScanField(ShellHost &app, MainWindow &window, QWidget *parent);

    // Finds what code names, as a scan of it would.
    void find(const QString &code);
    // The bins flashing now; empty once the flashing ended.
    QStringList flashingBins() const { return flashing_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void flash(const QStringList &bins);
    void stopFlashing();
    QList<BinTile *> tilesOf(const QStringList &bins) const;

    ShellHost &app_;
    MainWindow &window_;
    QTimer flashTimer_;
    int flashesLeft_ = 0;
    bool forwarding_ = false; // a key on its way to the field, which may pass it up to its parents
    QStringList flashing_;
    QList<QPair<QPointer<BinTile>, bool>> flashed_; // each tile and its outline before
};

} // namespace binview
