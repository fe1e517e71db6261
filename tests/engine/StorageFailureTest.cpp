// A disk that fills up and a file system mounted read-only, as a site's server meets them: each gives
// the error the server gives for it, nothing is written half, nothing already there is lost, and the
// next write once space returns goes through. The disk is a small tmpfs where the test may mount one,
// and otherwise a limit on the size of the files this process writes.
#include <engine/Connection.h>
#include <engine/Error.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace engine::test {
namespace {

// A folder for the database: a tmpfs of half a megabyte when mounting is allowed. "Full" is that file
// system filled to its last byte by a file of the test's, or, without one, no byte more for any file.
class SmallDisk {
public:
    SmallDisk() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvan-disk-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_folder = pattern;
        m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=512k") == 0;
        std::signal(SIGXFSZ, SIG_IGN); // past the size limit a write fails instead of ending the process
    }
    ~SmallDisk() {
        makeRoom();
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    bool mounted() const { return m_mounted; }
    std::string path(const char* name) const { return m_folder + "/" + name; }

    void fill() {
        if (!m_mounted) {
            const rlimit none{0, RLIM_INFINITY};
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
            return;
        }
        const int filler = ::open(path("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(filler, 0);
        const std::string block(4096, 'x');
        // Bounded: a half-megabyte disk holds at most 128 blocks, the last bytes go one by one.
        for (int i = 0; i < 1000 && ::write(filler, block.data(), block.size()) > 0; ++i) {
        }
        for (int i = 0; i < 5000 && ::write(filler, "x", 1) > 0; ++i) {
        }
        ::close(filler);
    }
    void makeRoom() {
        if (!m_mounted) {
            const rlimit any{RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &any);
            return;
        }
        ::unlink(path("filler").c_str());
    }
    bool remount(bool readOnly) {
        return ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0),
                       "size=512k") == 0;
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

void createDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; CREATE TABLE ORVAN_PEC__LOTE (id NUMBER PRIMARY KEY, "
                           "nome VARCHAR2(4000)); INSERT INTO ORVAN_PEC__LOTE VALUES (1, 'um'), (2, 'dois');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

Error failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    return Error(0, "");
}

std::string count(const Connection& connection) {
    return connection.fetchAll("SELECT COUNT(*) FROM ORVAN_PEC.LOTE").rows.at(0).at(0).text();
}

const std::string insert = "INSERT INTO ORVAN_PEC.LOTE (id, nome) VALUES (:id, RPAD('x', 3000, 'x'))";

TEST(StorageFailure, AFullDiskIsATableThatCannotExtendAndLosesNothing) {
    SmallDisk disk;
    const std::string database = disk.path("orvan.db");
    createDatabase(database);
    {
        Connection connection = Connection::open(database, "u", "p");
        disk.fill();
        Params third;
        third.set("id", 3);
        const Error full = failureOf([&] { connection.execute(insert, third); });
        EXPECT_EQ(full.code(), Error::CannotExtendTable) << full.what();
        EXPECT_NE(std::string(full.what()).find("ORVAN_PEC.LOTE"), std::string::npos) << full.what();
        EXPECT_EQ(count(connection), "2"); // read as before, nothing half written

        disk.makeRoom();
        connection.execute(insert, third);
        EXPECT_EQ(count(connection), "3");
    }
    // Not a byte free when the session opens: the log's shared memory cannot be made.
    disk.fill();
    const Error atOpen = failureOf([&] { Connection::open(database, "u", "p"); });
    disk.makeRoom();
    EXPECT_EQ(atOpen.code(), Error::CannotExtendTable) << atOpen.what();
    EXPECT_EQ(count(Connection::open(database, "u", "p")), "3");
}

TEST(StorageFailure, AReadOnlyFileSystemIsReadAndRefusesWritesAsAReadOnlyDatabase) {
    SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "this process may not mount a file system to make read-only";
    const std::string database = disk.path("orvan.db");
    createDatabase(database);
    Connection::open(database, "u", "p").execute("UPDATE ORVAN_PEC.LOTE SET nome = 'UM' WHERE id = 1");
    ASSERT_TRUE(disk.remount(true));
    {
        Connection connection = Connection::open(database, "u", "p");
        EXPECT_EQ(connection.fetchAll("SELECT nome FROM ORVAN_PEC.LOTE WHERE id = 1").rows.at(0).at(0).text(),
                  "UM");
        // The session reads as any other: LIKE minds the case, as Oracle's does.
        EXPECT_EQ(connection.fetchAll("SELECT COUNT(*) FROM ORVAN_PEC.LOTE WHERE nome LIKE 'um'")
                      .rows.at(0)
                      .at(0)
                      .text(),
                  "0");
        Params third;
        third.set("id", 3);
        const Error readOnly = failureOf([&] { connection.execute(insert, third); });
        EXPECT_EQ(readOnly.code(), Error::ReadOnlyDatabase) << readOnly.what();
        EXPECT_NE(std::string(readOnly.what()).find("mounted read-only"), std::string::npos)
            << readOnly.what();
        EXPECT_EQ(count(connection), "2");
    }
    ASSERT_TRUE(disk.remount(false));
    Params third;
    third.set("id", 3);
    Connection::open(database, "u", "p").execute(insert, third);
    EXPECT_EQ(count(Connection::open(database, "u", "p")), "3");
}

TEST(StorageFailure, OnlyAFileThatIsNoDatabaseIsCalledOne) {
    SmallDisk disk;
    const std::string notADatabase = disk.path("notes.txt");
    {
        const int file = ::open(notADatabase.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(file, 0);
        const std::string text(8192, 'n');
        ASSERT_EQ(::write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(file);
    }
    const Error foreign = failureOf([&] { Connection::open(notADatabase, "u", "p"); });
    EXPECT_EQ(foreign.code(), Error::UnresolvedAlias);
    EXPECT_NE(std::string(foreign.what()).find("is not a database of the suite"), std::string::npos)
        << foreign.what();
}

} // namespace
} // namespace engine::test
