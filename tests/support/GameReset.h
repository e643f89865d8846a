#pragma once
// Forget the game's process-wide registries, pools and singletons, so each test
// starts as a fresh launch would. Registries hold safe references, so leftovers
// of an earlier test's scene read as absent anyway; clearing them keeps counts
// (EnemyBase::All.size(), pool sizes) honest.

void ResetGameStatics();
