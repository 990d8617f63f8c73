#pragma once
// Icons by their freedesktop names, from one consistent set. The desktop's icon theme is asked
// first; Adwaita (Debian's adwaita-icon-theme, which the program's package depends on) is the
// fallback theme for every name the desktop's theme lacks, and the theme itself where the
// platform names none (a bare X session, the offscreen platform), so that the toolbar looks the
// same on every desktop. The style's own image stands in only when no theme has the icon.
// Disabled commands need nothing of their own: a theme's icon has no disabled image, so the style
// generates a greyed one from it.
#include <QIcon>
#include <QStyle>

#include <initializer_list>

namespace bravik::ui {

// The name of the fallback icon theme.
inline constexpr const char* kFallbackIconTheme = "Adwaita";

// Makes Adwaita the fallback theme, and the theme when the platform has none. Called once at
// start, before the first icon is made.
void useIconTheme();

// The icon of the first of `names` (null ones skipped) that a theme holds, else the style's
// `fallback`.
QIcon themeIcon(std::initializer_list<const char*> names, QStyle::StandardPixmap fallback);

}  // namespace bravik::ui
