#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class ExtractorListModel;
class ExtractorRowDelegate;
class PlatformCatalog;
class QLabel;
class QListView;
class QModelIndex;
class SiteButton;
class SiteListModel;
class SiteRowDelegate;
class SiteSearchField;

// The sites page: popular sources and the engine's complete list of
// extractors, both filtered by one search field.
class SupportedSitesView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupportedSitesView)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool showAll READ showAll WRITE setShowAll NOTIFY showAllChanged)
    Q_PROPERTY(std::optional<QString> focusedControl READ focusedControl NOTIFY focusedControlChanged)

public:
    // Opens a web page in the desktop's browser; false when nothing took it.
    using LinkOpener = std::function<bool(const QUrl&)>;

    explicit SupportedSitesView(PlatformCatalog& catalog, const QString& initialSearch = {},
                                bool initialShowAll = false, QWidget* parent = nullptr);
    ~SupportedSitesView() override;

    [[nodiscard]] const QString& search() const { return m_search; }
    void setSearch(const QString& search);
    [[nodiscard]] bool showAll() const { return m_showAll; }
    void setShowAll(bool showAll);
    // "search", "popular" or "all" while one of them has the keyboard.
    [[nodiscard]] const std::optional<QString>& focusedControl() const { return m_focusedControl; }

    // The browser by default.
    void setLinkOpener(LinkOpener opener);

Q_SIGNALS:
    void searchChanged();
    void showAllChanged();
    void focusedControlChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPopular();
    void buildComplete();
    void applyScale();
    void layoutChildren();
    void updatePages();
    void updateHeader();
    void updateFocusedControl();
    void openSite(const QModelIndex& index);

    PlatformCatalog& m_catalog;
    QString m_search;
    bool m_showAll = false;
    std::optional<QString> m_focusedControl;
    LinkOpener m_open;
    double m_scale = 0;

    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    SiteSearchField* m_field = nullptr;
    SiteButton* m_popularTab = nullptr;
    SiteButton* m_allTab = nullptr;

    // The popular tab: its list, or the message when nothing matches.
    SiteListModel* m_sites = nullptr;
    SiteRowDelegate* m_siteRows = nullptr;
    QListView* m_popularList = nullptr;
    QWidget* m_popularEmpty = nullptr;
    QLabel* m_emptyMessage = nullptr;
    SiteButton* m_searchAll = nullptr;

    // The complete list: header, note and list, or the message when the catalogue failed.
    ExtractorListModel* m_extractors = nullptr;
    ExtractorRowDelegate* m_extractorRows = nullptr;
    QWidget* m_complete = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_note = nullptr;
    QListView* m_completeList = nullptr;
    QWidget* m_unavailable = nullptr;
    QLabel* m_errorSymbol = nullptr;
    QLabel* m_errorTitle = nullptr;
    QLabel* m_errorText = nullptr;
};
