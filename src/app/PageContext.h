#pragma once

class QThreadPool;

namespace korvane {

class AppSignals;
class AppState;
class CollectionsLibrary;
class DealsService;
class DemoDataService;
class ImageLoader;
class MyAppsService;
class Notifier;
class PriceSeedService;
class ScreenshotPrefetcher;
class Services;
class StoreWorker;
class StorefrontComparisons;
class UpdaterService;
class WatchlistMonitor;
struct SharedClients;

/// What a page may use, all built before any page exists and outliving every page: the shared
/// state, the services and the clients. Pages keep the references; none of them is ever null.
struct PageContext
{
    AppState& appState;
    Services& services;
    SharedClients& clients;
    /// Changes of the store; its reads go through storeWorker.reader(), never behind a change.
    StoreWorker& storeWorker;
    /// The workers for the pages' blocking work.
    QThreadPool& pool;
    WatchlistMonitor& monitor;
    DealsService& deals;
    MyAppsService& myApps;
    PriceSeedService& priceSeed;
    DemoDataService& demo;
    ScreenshotPrefetcher& prefetcher;
    /// The store's pictures.
    ImageLoader& images;
    Notifier& notifier;
    UpdaterService& updater;
    AppSignals& appSignals;
    /// The collections, for menus that file apps and the collections page.
    CollectionsLibrary& collections;
    /// The comparisons of apps across storefronts.
    StorefrontComparisons& comparisons;

    /// The context over the application's state, services and signals.
    static PageContext make(AppState& appState, Services& services, AppSignals& appSignals);
};

} // namespace korvane
