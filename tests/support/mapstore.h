#pragma once
// A fresh store file in a folder of its own, open, with a query view over it: what the tests of
// the map's derived views start from.

#include "binview/map/orderstore.h"

#include <QTemporaryDir>

namespace testenv {

struct MapStore {
    MapStore()
    {
        path = dir.filePath(QStringLiteral("库位数据.edb"));
        binview::OrderStore::createEmpty(path);
        store.open(path);
        view.setProviderPath(path);
    }
    QTemporaryDir dir;
    QString path;
    binview::OrderStore store;
    binview::QueryView view{&store};
};

} // namespace testenv
