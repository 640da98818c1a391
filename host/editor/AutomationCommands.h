#pragma once

// The console command "Automation": "Automation List" logs every automation test's full name, "Automation
// RunTests <filter>" runs the tests whose full name starts with the filter (core/AutomationTest.h says how
// they log).

// Registers the command once; the editor engine does so when it is created.
void RegisterAutomationCommands();
void UnregisterAutomationCommands();
