#include "analysis/SEOManager.h"
#include "app/TerminalUserInterface.h"
#include "app/cli/CliInput.h"
#include "app/cli/Commands.h"
#include "app/cli/CrawlJob.h"
#include "app/cli/CrawlOutput.h"
#include "app/cli/ReportOptions.h"
#include "config/KestConfigManager.h"
#include "config/Preferences.h"
#include "crawl/LinkCheckerHub.h"
#include "views/TableExport.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QUrl>
#include <cstdio>
#include <memory>

namespace {

// What one run of `trellium sitemap` remembers between its steps.
struct SitemapRun {
    QString output;
    bool upload = false;
    bool written = false;
    bool uploaded = false;
    qint64 writeMilliseconds = 0;
};

void warn(const char* text, const QString& value) {
    std::fprintf(stderr, "trellium sitemap: warning: %s '%s'\n", text, qPrintable(value));
}

// CONTAINS=PRIORITY,UPDATE; the last "=" divides, so CONTAINS may hold one (a query).
bool readRule(const QString& text, QVariantMap& rule) {
    const qsizetype equals = text.lastIndexOf('=');
    const qsizetype comma = text.indexOf(',', equals + 1);
    if (equals < 0 || comma < 0)
        return false;
    const QString contains = text.left(equals);
    const QString priority = text.mid(equals + 1, comma - equals - 1).trimmed();
    const QString update = text.mid(comma + 1).trimmed();
    bool isNumber = false;
    const double value = priority.toDouble(&isNumber);
    // Values that the Sitemaps protocol does not know still go in as typed, with a warning.
    if (!isNumber || value < 0 || value > 1)
        warn("a sitemap priority is a number from 0.0 to 1.0, not", priority);
    if (!SEOManager::sitemapChangeFrequencyTitles().mid(1).contains(update))
        warn("unknown change frequency", update);
    rule = {{"contains", contains}, {"priority", priority}, {"update", update}};
    return true;
}

// ftp://user:password@host[:port]/dir into the site's FTP settings.
bool readFtpUrl(const QString& text, KestConfigManager& config) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != "ftp" || url.host().isEmpty())
        return false;
    QString server = "ftp://" + url.host();
    if (url.port() > 0)
        server += QString(":%1").arg(url.port());
    QString directory = url.path(QUrl::FullyDecoded);
    while (directory.startsWith('/'))
        directory.remove(0, 1);
    while (directory.endsWith('/'))
        directory.chop(1);
    config.setValueForKey("ftpserver", server);
    config.setValueForKey("ftpdirectory", directory);
    config.setValueForKey("ftpusername", url.userName(QUrl::FullyDecoded));
    config.setValueForKey("ftppassword", url.password(QUrl::FullyDecoded));
    return true;
}

bool readSitemapOptions(CrawlContext& context, SitemapRun& run) {
    const QCommandLineParser& parser = context.parser;
    KestConfigManager& config = context.config;
    run.output = CliInput::expandTilde(parser.value("output"));
    QString why;
    if (!CliInput::isWritableFile(run.output, &why)) {
        std::fprintf(stderr, "trellium sitemap: cannot write %s: %s\n", qPrintable(run.output),
                     qPrintable(why));
        return false;
    }
    // Given rules replace a stored site's; none given keep them.
    if (parser.isSet("rule")) {
        config.getSitemapRules().clear();
        for (const QString& text : parser.values("rule")) {
            QVariantMap rule;
            if (!readRule(text, rule)) {
                std::fprintf(stderr, "trellium sitemap: --rule takes 'CONTAINS=PRIORITY,UPDATE', not '%s'\n",
                             qPrintable(text));
                return false;
            }
            if (rule.value("contains").toString().isEmpty()) {
                std::fprintf(stderr, "trellium sitemap: --rule '%s' has nothing to look for in a URL\n",
                             qPrintable(text));
                return false;
            }
            config.getSitemapRules().append(rule);
        }
    }
    if (parser.isSet("changefreq")) {
        const QString value = parser.value("changefreq").toLower();
        const qsizetype tag =
            SEOManager::sitemapChangeFrequencyTitles().indexOf(value == "none" ? QString("None") : value);
        if (tag < 0) {
            std::fprintf(stderr, "trellium sitemap: --changefreq takes none, %s; not '%s'\n",
                         qPrintable(SEOManager::sitemapChangeFrequencyTitles().mid(1).join(", ")),
                         qPrintable(parser.value("changefreq")));
            return false;
        }
        context.preferences.setValue("sitemapChangeFrequency", int(tag));
    }
    if (parser.isSet("priority")) {
        const QString value = parser.value("priority").toLower();
        if (value != "level" && value != "none") {
            std::fprintf(stderr, "trellium sitemap: --priority takes level or none, not '%s'\n",
                         qPrintable(parser.value("priority")));
            return false;
        }
        context.preferences.setValue("sitemapPriority", value == "none" ? 1 : 0);
    }
    if (parser.isSet("lastmod"))
        context.preferences.setValue("includelastmodinsitemap", true);
    if (parser.isSet("ftp") && !readFtpUrl(parser.value("ftp"), config)) {
        std::fprintf(stderr, "trellium sitemap: --ftp takes ftp://USER:PASSWORD@HOST[:PORT]/DIR, not '%s'\n",
                     qPrintable(parser.value("ftp")));
        return false;
    }
    run.upload = parser.isSet("upload") || parser.isSet("ftp");
    if (run.upload && config.stringForKey("ftpserver").isEmpty()) {
        std::fprintf(stderr, "trellium sitemap: --upload needs the site's FTP server, or give --ftp\n");
        return false;
    }
    return true;
}

void writeSitemap(CrawlContext& context, SitemapRun& run) {
    QElapsedTimer timer;
    timer.start();
    QString why;
    run.written = context.seo.exportXMLSitemapAndSaveTo(run.output, &why);
    run.writeMilliseconds = timer.elapsed();
    if (!run.written) {
        std::fprintf(stderr, "trellium sitemap: cannot write %s: %s\n", qPrintable(run.output),
                     qPrintable(why));
        return;
    }
    if (run.upload)
        run.uploaded = context.seo.exportXMLSitemapAndFTP(run.output);
}

int printSitemapResult(CrawlContext& context, const SitemapRun& run) {
    if (!run.written)
        return 2;
    std::fprintf(context.jsonToStdout ? stderr : stdout, "sitemap: %lld pages written to %s in %lld ms%s\n",
                 static_cast<long long>(context.seo.getSitemapCollectionCount()), qPrintable(run.output),
                 static_cast<long long>(run.writeMilliseconds),
                 run.upload ? (run.uploaded ? ", uploaded" : ", upload failed") : "");
    return run.upload && !run.uploaded ? 1 : (context.filesFailed ? 2 : 0);
}

// A report of the sitemap table.
ReportKind sitemapKind(const char* name, QString (SEOManager::*text)()) {
    return {name, [text](ReportSources& sources, const QString& file, QString* why) {
                return TableExport::writeTextAtomically(file, (sources.seo.*text)(), why);
            }};
}

} // namespace

QList<ReportKind> sitemapReportKinds() {
    return {sitemapKind("sitemap-csv", &SEOManager::sitemapAsCSV),
            sitemapKind("sitemap-html", &SEOManager::sitemapAsHTML),
            sitemapKind("sitemap-tree-html", &SEOManager::sitemapAsHeirarcicalHTML)};
}

int runSitemapCommand(const QStringList& args) {
    auto run = std::make_shared<SitemapRun>();
    CrawlJob job;
    job.name = "sitemap";
    job.description = "Crawls a site and writes its XML sitemap, optionally uploading it by FTP.";
    job.action = 2;
    job.options = {
        {{"o", "output"}, "Write the sitemap to FILE (default sitemap.xml).", "FILE", "sitemap.xml"},
        {"rule",
         "Pages whose URL contains CONTAINS (case ignored) get PRIORITY and UPDATE; the last matching rule "
         "wins (repeatable; replaces a stored site's rules).",
         "CONTAINS=PRIORITY,UPDATE"},
        {"changefreq",
         "Change frequency of pages without a rule: none (no element), always, hourly, daily, weekly "
         "(default), monthly, yearly or never.",
         "WORD"},
        {"priority", "Priorities by distance from the start (level, the default) or none (no element).",
         "WAY"},
        {"lastmod", "Write each page's Last-Modified date as lastmod."},
        {"upload", "Upload the sitemap with the site's FTP settings."},
        {"ftp", "Upload the sitemap to this FTP folder (implies --upload).", "ftp://USER:PASS@HOST/DIR"},
    };
    job.readOptions = [run](CrawlContext& context) { return readSitemapOptions(context, *run); };
    job.beforeStart = [](CrawlContext& context) { context.seo.setUserInterface(&context.ui); };
    job.afterCrawl = [run](CrawlContext& context, std::function<void()> done) {
        writeSitemap(context, *run);
        done();
    };
    job.printResult = [run](CrawlContext& context) { return printSitemapResult(context, *run); };
    return runCrawlJob(args, job);
}
