// The settings resource written out to its temporary copy, by the runtime linked into this test
// program (which carries a resource of its own in its place).

#include "customaction/EmbeddedSettings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> OwnResourceBytes()
{
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(kSettingsResourceId), kSettingsResourceType);
    if (!resource)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, resource)));
    return std::vector<uint8_t>(bytes, bytes + SizeofResource(module, resource));
}

// A full volume as Wine answers it: the write succeeds with less than was asked for.
BOOL WINAPI WriteHalf(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    return WriteFile(file, data, size / 2, written, overlapped);
}

// The temporary folder of this process is a folder of the test's own while it lives.
class PrivateTemp {
public:
    PrivateTemp()
    {
        GetEnvironmentVariableW(L"TMP", m_saved, MAX_PATH);
        SetEnvironmentVariableW(L"TMP", m_folder.Path());
    }
    ~PrivateTemp() { SetEnvironmentVariableW(L"TMP", m_saved[0] ? m_saved : nullptr); }
    int FileCount() const
    {
        int count = 0;
        WIN32_FIND_DATAW data;
        const HANDLE find = FindFirstFileW(m_folder / L"*.tmp", &data);
        if (find == INVALID_HANDLE_VALUE)
            return 0;
        do
            ++count;
        while (FindNextFileW(find, &data));
        FindClose(find);
        return count;
    }

private:
    testsupport::ScratchFolder m_folder;
    wchar_t m_saved[MAX_PATH + 1] = {};
};

TEST(SettingsExtraction, TheCopyIsTheWholeResourceOrNothing)
{
    const PrivateTemp temp;
    const std::vector<uint8_t> resource = OwnResourceBytes();
    ASSERT_EQ(5000u, resource.size());
    wchar_t path[MAX_PATH] = {};
    ASSERT_EQ(0u, ExtractSettingsResource(path));
    std::vector<uint8_t> copy;
    EXPECT_TRUE(testsupport::ReadAllBytes(path, copy));
    EXPECT_EQ(resource, copy);
    DeleteFileW(path);

    SetSettingsWriteForTests(WriteHalf);
    const DWORD error = ExtractSettingsResource(path);
    SetSettingsWriteForTests(nullptr);
    EXPECT_EQ(static_cast<DWORD>(ERROR_DISK_FULL), error) << "a cut copy was taken for the package";
    EXPECT_EQ(L'\0', path[0]) << "the cut copy is named";
    EXPECT_EQ(0, temp.FileCount()) << "the cut copy was left behind";
}

} // namespace
