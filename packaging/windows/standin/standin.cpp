// Stand-in for rivavaru.exe and rivavaru-data.exe while there is no Windows build of the program:
// enough of an executable to install, start from a shortcut and uninstall. It writes where it ran
// from into %TEMP%\rivavaru-standin.txt; "--wait N" keeps it running N seconds (an open program).
#include <windows.h>

#include <fstream>
#include <string>

int wmain(int argc, wchar_t** argv) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::ofstream out((std::wstring(temp) + L"rivavaru-standin.txt").c_str(), std::ios::app);
  char utf8[4 * MAX_PATH] = {};
  WideCharToMultiByte(CP_UTF8, 0, self, -1, utf8, sizeof utf8, nullptr, nullptr);
  out << utf8 << "\n";
  out.close();
  if (argc == 3 && std::wstring(argv[1]) == L"--wait") Sleep(static_cast<DWORD>(_wtoi(argv[2])) * 1000);
  return 0;
}
