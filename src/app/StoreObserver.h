#pragma once

#include <QObject>
#include <QStringList>

namespace korvane {

class Store;

/// Tells the main thread after any context of the store saved, with the names of the models whose
/// rows changed, so that views re-read what they show.
class StoreObserver : public QObject
{
    Q_OBJECT

public:
    explicit StoreObserver(const Store& store, QObject* parent = nullptr);
    ~StoreObserver() override;

signals:
    void saved(const QStringList& models);

private:
    const Store& m_store;
    int m_token;
};

} // namespace korvane
