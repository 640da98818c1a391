#pragma once

// UEngine: what every engine offers its code whatever the program: the fonts the engine draws with.

class UFont;

class UEngine
{
  public:
    virtual ~UEngine() = default;

    // The small font of on-screen text (HUD labels, statistics); lives for the whole program.
    static UFont* GetSmallFont();
};
