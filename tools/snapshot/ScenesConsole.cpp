// The console's own scenes: its screens, the queue and the two pages.

#include "World.h"

#include "preview/PreviewStore.h"
#include "ui/QueueScreen.h"

#include <QListView>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The scenes run in this order. Each one brings its World to a state through the store's own calls
// and reports whether it got there within waitUntil's time.
QList<Scene> consoleScenes() {
    return {
        {u"idle"_s, [](World&, const StillServer&) { return true; }},
        {u"link-preview-loading"_s,
         [](World& world, const StillServer&) {
             world.store->setLink(u"https://video.example/watch?v=h4rb0ur&run=loading"_s);
             // The wait ends as soon as loading starts, so the grab shows the loading state, not a
             // finished preview.
             return waitUntil([&world] { return world.store->preview()->loading(); });
         }},
        {u"downloading"_s,
         [](World& world, const StillServer& stills) {
             world.store->add(link(stills, u"progress"_s, u"Harbour at dawn"_s, 20));
             world.store->add(link(stills, u"wait"_s, u"Night ferry to the islands"_s, 220));
             world.store->add(link(stills, u"wait"_s, u"Market morning"_s, 40));
             return waitUntil([&world] {
                 const DownloadStore& store = *world.store;
                 // Progress 0.45, two waiting items, and info plus a thumbnail for every item must
                 // all hold at the same time.
                 return store.progress() && qFuzzyCompare(*store.progress(), 0.45) && store.waiting() == 2 &&
                        std::all_of(store.items().cbegin(), store.items().cend(),
                                    [&store](const QueueItem& item) {
                                        return item.hasInfo && store.thumbnails().contains(item.id());
                                    });
             });
         }},
        {u"failed"_s,
         [](World& world, const StillServer& stills) {
             world.store->setLink(link(stills, u"fail"_s, u"Harbour at dawn"_s, 20));
             world.store->start();
             // The submitted link's preview arrives on its own time, after the debounce.
             return waitUntil([&world] {
                 // Besides the error, the preview must have finished both its metadata and its
                 // picture. Otherwise the grab could show a spinner next to the failure.
                 return !world.store->busy() && world.store->errorMessage() &&
                        !world.store->preview()->loading() && !world.store->preview()->imageLoading();
             });
         }},
        {u"saved"_s,
         [](World& world, const StillServer& stills) {
             world.store->setLink(link(stills, u"save"_s, u"Harbour at dawn"_s, 20));
             world.store->start();
             // Success is a result on an idle store; a run that ends in an error never satisfies
             // this wait.
             return waitUntil([&world] { return !world.store->busy() && world.store->result(); });
         }},
        {u"queue-states"_s,
         [](World& world, const StillServer& stills) {
             // The first item is stopped while the others wait and learn their titles; the
             // queue then saves one, fails one and runs one, and the last one waits.
             DownloadStore& store = *world.store;
             store.add(link(stills, u"wait"_s, u"Market morning"_s, 40));
             store.add(link(stills, u"save"_s, u"Harbour at dawn"_s, 20));
             store.add(link(stills, u"fail"_s, u"Night ferry to the islands"_s, 220));
             store.add(link(stills, u"progress"_s, u"Lighthouse keepers"_s, 300));
             store.add(link(stills, u"wait"_s, u"The long way round"_s, 180,
                            {{u"creator"_s, u"Harbour Radio"_s}, {u"duration"_s, u"3725"_s}}));
             if (!waitUntil([&store] {
                     return store.items().size() == 5 &&
                            std::all_of(store.items().cbegin() + 1, store.items().cend(),
                                        [&store](const QueueItem& item) {
                                            return item.hasInfo && store.thumbnails().contains(item.id());
                                        });
                 }))
                 return false;
             // cancel() stops the running first item; start() resumes the queue only after
             // paused() is seen.
             store.cancel();
             if (!waitUntil([&store] { return store.paused(); }))
                 return false;
             store.start();
             return waitUntil(
                 [&store] { return store.progress() && qFuzzyCompare(*store.progress(), 0.45); });
         }},
        {u"queue-5000"_s,
         [](World& world, const StillServer&) {
             // The whole playlist is taken; the list is looked at in its middle.
             world.store->desktop.ask = [](const Desktop::Question&, const Desktop::Answer& answer) {
                 // Every question is answered with choice 0 at once, so no dialog stops the run.
                 answer(0);
             };
             world.store->add(
                 u"https://video.example/playlist?list=reels&run=playlist&count=5000&title=Harbour%20reel"_s);
             // All 5000 items must be present while the store is still busy.
             if (!waitUntil([&world] { return world.store->items().size() == 5000 && world.store->busy(); }))
                 return false;
             auto* queue = world.content->findChild<QueueScreen*>();
             if (!queue)
                 return false;
             settle(200);
             QScrollBar* bar = queue->list()->verticalScrollBar();
             // The middle of the range, e.g. 0..100000 gives 50000. The settle lets the list size
             // its range first.
             bar->setValue((bar->minimum() + bar->maximum()) / 2);
             return true;
         }},
        {u"preview-picture"_s,
         [](World& world, const StillServer& stills) {
             world.store->setLink(link(stills, u"preview"_s, u"Harbour at dawn"_s, 20));
             return waitUntil([&world] { return world.store->preview()->image().has_value(); });
         }},
        {u"preview-no-thumbnail"_s,
         [](World& world, const StillServer& stills) {
             // Nothing answers at the thumbnail's address.
             world.store->setLink(link(stills, u"preview"_s, u"Night ferry to the islands"_s, 220,
                                       {{u"thumb"_s, u"http://127.0.0.1:9/none.png"_s}}));
             // The preview counts as reached once metadata is in and neither loading flag is set,
             // even with no picture.
             return waitUntil([&world] {
                 const PreviewStore& preview = *world.store->preview();
                 return preview.metadata() && !preview.loading() && !preview.imageLoading();
             });
         }},
        {u"sites"_s,
         [](World& world, const StillServer&) {
             world.content->setPage(WorkspacePage::sites);
             // The page is switched either way. The scene only counts as reached if the catalogue
             // lists extractors.
             return !world.catalog->extractors().isEmpty();
         }},
        {u"updates"_s,
         [](World& world, const StillServer&) {
             world.content->setPage(WorkspacePage::updates);
             return true;
         }},
    };
}

} // namespace

TAPEWELL_SCENES(10, consoleScenes)
