#pragma once

// The shell's built-in texts, stored scrambled (pass each through TextUtils::Unscramble).
// Made with bazvin-scramble; the plain text stands in the comment beside each.

// clang-format off
namespace ShellLiterals {

// The desktop's network tools of the launch commands 6 to 9, with their argument lists.
inline constexpr char IpInfoProgram[] = "6Yn=V[e46Xo9G]b=FKmMVY>QV]B"; // gnome-control-center
inline constexpr char IpInfoNTArguments[] = "f[5Q7Y?I6B"; // network
inline constexpr char IpInfo9xProgram[] = "f[m46Xo9f[eMGYi=fKmUFY9Q6_B"; // nm-connection-editor
inline constexpr char NetPropertiesProgram[] = "f[m46Xo9f[eMGYi=fKmUFY9Q6_B"; // nm-connection-editor
inline constexpr char NetPropertiesNTArguments[] = ""; // none
inline constexpr char NetProperties9xArguments[] = ""; // none

// The notification-area menu's first item.
inline constexpr char WebSiteCaption[] = "dX1igYi9BTgUfHPMV^dU"; // Bazvin Web Site
// The site's address in the invitation to a friend, and the mail link's scheme.
inline constexpr char SiteAddress[] = "F^4QGLj<2_7]7InIV\\:YVZn8V]hEV_`1VA"; // http://www.bazvin.example
inline constexpr char MailScheme[] = "V[aeF_d=cB"; // mailto:

// The splash window's version prefix and its three information lines.
inline constexpr char SplashVersionPrefix[] = "eY5I7Xi=fK@"; // "Version "
inline constexpr char SplashLine1[] = "EXeUgH=Q6K=AVY5IBXc1V\\3MVZfeVY4M"; // Peer-to-peer classifieds
inline constexpr char SplashLine2[] = "d\\5eBXa9FI0MVYl1BXa9W^daVZn]BK`QV^bU6\\d1WB"; // Buy and sell anything, directly
inline constexpr char SplashLine3[] = "BZcdBPbEg^fefC"; // (c) Bazvin

} // namespace ShellLiterals
// clang-format on
