// What a name is, and opening only regular files: a folder, a device or a
// FIFO is never opened for reading, and a FIFO is never waited on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "board/base/file.h"
#include "tests/helpers/files.h"

namespace {

TEST(File, KindsAndWhatOpens) {
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/book.bin", fifo = dir + "/fifo", link = dir + "/link";
    write_file(file, "abc");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    struct Case {
        std::string name;
        FileKind kind;
    };
    const Case cases[] = {
        {file, FILE_REGULAR},    {link, FILE_REGULAR},   {dir, FILE_FOLDER},
        {fifo, FILE_OTHER},      {"/dev/null", FILE_OTHER}, {dir + "/none", FILE_MISSING},
        {"", FILE_MISSING},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(file_kind(c.name.c_str()), c.kind) << c.name;
        // a FIFO would hold this open until a writer came: the test would hang
        FileKind seen = FILE_REGULAR;
        FILE *f = open_regular_file(c.name.c_str(), &seen);
        EXPECT_EQ(seen, c.kind) << c.name;
        EXPECT_EQ(f != nullptr, c.kind == FILE_REGULAR) << c.name;
        if (!f) continue;
        char text[4] = {};
        EXPECT_EQ(fread(text, 1, 3, f), 3u);
        EXPECT_STREQ(text, "abc");
        fclose(f);
    }
    EXPECT_EQ(file_kind(nullptr), FILE_MISSING);
    EXPECT_EQ(open_regular_fd(nullptr), -1);
}

TEST(File, TheDescriptorReadsAsUsualAndIsClosedOnExec) {
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/f";
    write_file(file, "xyz");
    const int fd = open_regular_fd(file.c_str());
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_FALSE(fcntl(fd, F_GETFL) & O_NONBLOCK);
    char text[4] = {};
    EXPECT_EQ(read(fd, text, 3), 3);
    EXPECT_STREQ(text, "xyz");
    close(fd);
}

}  // namespace
