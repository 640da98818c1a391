#pragma once

// The console command "stat": "stat <group>" logs the calls and time of every statistic of the group
// (core/Stats.h), for example "stat CollisionTags" the collision traces by tag; "stat" alone lists the
// groups.

// Registers the command once; the editor engine does so when it is created.
void RegisterStatCommands();
void UnregisterStatCommands();
