#pragma once

#include "world/SceneCaptureComponent.h"
