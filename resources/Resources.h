#pragma once
// The program's built-in pictures (":/pictures/<name>.svg"), sounds (":/sounds/<name>.wav")
// and listing definitions (":/QZLST/<NAME>"). The resources live in a static library, so the program calls
// initResources() once before it uses them.

void initResources();

// The resource path of a built-in sound ("FOUND", "NOTFOUND").
inline constexpr const char *soundResourcePrefix = ":/sounds/";
// The picture name of the application icon.
inline constexpr const char *applicationIconName = "Murvex";
