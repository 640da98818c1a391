#pragma once
// The UI application. The editor program creates it at boot and shuts it down at exit; tabs and
// menus are usable only while it is initialized.

class FSlateApplication
{
  public:
    static bool IsInitialized();
    static void Create();
    static void Shutdown();
};
