#pragma once
// Whether the machine has a touch screen (the keyboards draw the key under the pointer hot
// only when it has none).
bool hasTouchScreen();
