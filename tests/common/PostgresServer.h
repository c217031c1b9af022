#pragma once
// A PostgreSQL server of the tests' own: a cluster made with initdb in a temporary folder,
// listening only on a Unix socket in that folder (no TCP), stopped and removed at the end. Run as
// root, the cluster belongs to "nobody", since the server refuses to run as root.
//
// The superuser kUser logs in without a password; kPasswordUser only with kPassword (SCRAM).
// Tests skip with the reason when the binaries are missing or the server does not start.

#include "common/SqliteFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace quill::test {

class PostgresServer {
public:
    static constexpr const char* kUser = "quill";
    static constexpr const char* kPasswordUser = "keeper";
    static constexpr const char* kPassword = "s3cret;pw}";
    static constexpr const char* kDatabase = "shop";
    static constexpr int kPort = 54329;

    // Starts the server; Error() tells why when it did not.
    PostgresServer() { start(); }
    ~PostgresServer() { stop(); }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool Running() const { return m_running; }
    const QString& Error() const { return m_error; }
    // The folder holding the server's socket: the Host of a connection string.
    QString SocketFolder() const { return m_dir ? m_dir->path() : QString(); }

    QString QtConnectionString(const QString& user = QString::fromLatin1(kUser)) const {
        return QStringLiteral("Driver=QPSQL;Host=%1;Port=%2;Database=%3;User=%4")
            .arg(SocketFolder())
            .arg(kPort)
            .arg(QLatin1String(kDatabase), user);
    }
    // The PostgreSQL ODBC driver by its file, no DSN; empty when it is not installed.
    static QString OdbcDriverPath() {
        for (const char* path :
             {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so", "/usr/lib/aarch64-linux-gnu/odbc/psqlodbcw.so",
              "/usr/lib/odbc/psqlodbcw.so"})
            if (QFileInfo::exists(QString::fromLatin1(path))) return QString::fromLatin1(path);
        return {};
    }
    QString OdbcConnectionString(const QString& user = QString::fromLatin1(kUser)) const {
        return QStringLiteral("Driver=%1;Servername=%2;Port=%3;Database=%4;Username=%5")
            .arg(OdbcDriverPath(), SocketFolder())
            .arg(kPort)
            .arg(QLatin1String(kDatabase), user);
    }

    // Runs statements in the test database as the superuser; the first failure fails the test.
    void Exec(const QStringList& statements) const {
        const QString name = QStringLiteral("test-pg-writer");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(SocketFolder());
            db.setPort(kPort);
            db.setDatabaseName(QString::fromLatin1(kDatabase));
            db.setUserName(QString::fromLatin1(kUser));
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            ExecAll(db, statements);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    static QString binFolder() {
        const QDir root(QStringLiteral("/usr/lib/postgresql"));
        const QStringList versions =
            root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
        for (const QString& v : versions)
            if (QFileInfo::exists(root.filePath(v + QStringLiteral("/bin/initdb"))))
                return root.filePath(v + QStringLiteral("/bin"));
        return {};
    }

    // Runs a server program, as "nobody" when we are root.
    bool run(const QString& program, const QStringList& args, QString* output = nullptr) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(m_dir->path());
        if (::geteuid() == 0)
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"),
                                                           QStringLiteral("--"), program} +
                                                   args);
        else
            p.start(program, args);
        const bool ok =
            p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        const QString text = QString::fromLocal8Bit(p.readAll());
        if (output) *output = text;
        if (!ok)
            m_error =
                QStringLiteral("%1 failed: %2 %3").arg(QFileInfo(program).fileName(), p.errorString(), text);
        return ok;
    }

    void start() {
        const QString bin = binFolder();
        if (bin.isEmpty()) {
            m_error = QStringLiteral("PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb)");
            return;
        }
        // Short: a Unix socket path has room for about a hundred characters.
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/qpg-XXXXXX"));
        if (!m_dir->isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        if (::geteuid() == 0 && ::chown(QFile::encodeName(m_dir->path()).constData(), 65534, 65534) != 0) {
            m_error = QStringLiteral("cannot give the temporary folder to nobody");
            return;
        }
        m_data = m_dir->filePath(QStringLiteral("data"));
        if (!run(bin + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), m_data, QStringLiteral("-U"), QString::fromLatin1(kUser),
                  QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C")}))
            return;
        // No TCP at all; the socket lives in our folder. The password user must log in with SCRAM.
        {
            QFile conf(m_data + QStringLiteral("/postgresql.conf"));
            if (!conf.open(QIODevice::Append)) {
                m_error = QStringLiteral("cannot write postgresql.conf");
                return;
            }
            conf.write(QStringLiteral("\nlisten_addresses = ''\nunix_socket_directories = '%1'\nport = %2\n"
                                      "password_encryption = 'scram-sha-256'\nfsync = off\n")
                           .arg(m_dir->path())
                           .arg(kPort)
                           .toUtf8());
            QFile hba(m_data + QStringLiteral("/pg_hba.conf"));
            if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                m_error = QStringLiteral("cannot write pg_hba.conf");
                return;
            }
            hba.write(QStringLiteral("local all %1 scram-sha-256\nlocal all all trust\n")
                          .arg(QLatin1String(kPasswordUser))
                          .toUtf8());
        }
        if (!run(bin + QStringLiteral("/pg_ctl"),
                 {QStringLiteral("-D"), m_data, QStringLiteral("-l"),
                  m_dir->filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("-t"),
                  QStringLiteral("60"), QStringLiteral("start")})) {
            QFile log(m_dir->filePath(QStringLiteral("server.log")));
            if (log.open(QIODevice::ReadOnly)) m_error += QString::fromLocal8Bit(log.readAll());
            return;
        }
        m_running = true;
        m_pgCtl = bin + QStringLiteral("/pg_ctl");
        const QString name = QStringLiteral("test-pg-setup");
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(m_dir->path());
            db.setPort(kPort);
            db.setDatabaseName(QStringLiteral("postgres"));
            db.setUserName(QString::fromLatin1(kUser));
            if (db.open()) {
                QSqlQuery q(db);
                ok = q.exec(QStringLiteral("CREATE DATABASE %1").arg(QLatin1String(kDatabase))) &&
                     q.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                                .arg(QLatin1String(kPasswordUser), QLatin1String(kPassword)));
                if (!ok) m_error = q.lastError().text();
                q.finish();
                db.close();
            } else {
                m_error = db.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(name);
        if (!ok) stop();
    }

    void stop() {
        if (m_running)
            run(m_pgCtl, {QStringLiteral("-D"), m_data, QStringLiteral("-m"), QStringLiteral("immediate"),
                          QStringLiteral("-w"), QStringLiteral("stop")});
        m_running = false;
        m_dir.reset();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    QString m_pgCtl;
    QString m_error;
    bool m_running = false;
};

// Skips the current test, with the reason, when the server is not running.
#define QUILL_REQUIRE_POSTGRES(server)                                                                       \
    do {                                                                                                     \
        if (!(server).Running())                                                                             \
            GTEST_SKIP() << "PostgreSQL test server: " << (server).Error().toStdString();                    \
    } while (0)

} // namespace quill::test
