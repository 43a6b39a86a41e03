#pragma once

// The program's built-in texts, stored scrambled: pass each through
// TextUtils::Unscramble before use. Written by bazvin-scramble from
// tools/literals.txt; do not edit by hand: change that list and run
// `cmake --build build --target literals`.

// clang-format off
namespace Literals {

inline constexpr char SettingsAppName[] = "dX1igYi9";
inline constexpr char SettingsSection[] = "5X5QGYi96]C";
inline constexpr char SettingUserName[] = "U]cUgPnEV[E";
inline constexpr char SettingPassword[] = "EX1M7\\g=gXD";
inline constexpr char SettingEmail[] = "TYmEVZL";
inline constexpr char SettingFirstName[] = "dY9I7\\D9VXmU";
inline constexpr char SettingLastName[] = "D[1MGQnEV[E";
inline constexpr char SettingCompany[] = "4Xo5GXa9WB";
inline constexpr char SettingAddress[] = "TXdQgX5M7@";
inline constexpr char SettingCity[] = "4X9QWB";
inline constexpr char SettingCountry[] = "4X?Uf_4IWB";
inline constexpr char SettingState[] = "5\\dEGYE";
inline constexpr char SettingZip[] = "eZ9A";
inline constexpr char SettingPhone[] = "EXh=f[E";
inline constexpr char SettingFax[] = "dY1a";
inline constexpr char SettingSellerType[] = "5Xe1F[5IE]9AVA";
inline constexpr char SettingAutostart[] = "T\\5Q6_3QV\\2Q";
inline constexpr char SettingHintsEnabled[] = "5Xh=7Qhef_4M";
inline constexpr char SettingIdleInterval[] = "TZd1VQi9GY5IgYa1";
inline constexpr char SettingReferenceDate[] = "eXeYV]bUf[cUDY1QVA";
inline constexpr char SettingSearchCity[] = "5XeEgXca4X9QWB";
inline constexpr char SettingSearchCountry[] = "5XeEgXca4X?Uf_4IWB";
inline constexpr char SettingSearchState[] = "5XeEgXca5\\dEGYE";
inline constexpr char SettingChatAccepted[] = "4XhEGQaM6X5AGYeQ";
inline constexpr char SettingChatWindowShown[] = "4XhEGUgef[d=7Uca6_g9";
inline constexpr char SettingChatOnTop[] = "4XhEGQo9EY?A";
inline constexpr char SettingBusyReply[] = "d\\5MWVbUGX<e";
inline constexpr char SettingNoChatReply[] = "d[OMFZ1QeX5AF_I";
inline constexpr char ChatHelpPage[] = "2[hUF_`<6XhEGInaGYm1";
inline constexpr char SettingMaxTransfers[] = "T[1aE]bEf_cYV]2M";
inline constexpr char SettingListenPort[] = "D[9MGYe9EX?IGA";
inline constexpr char SettingMaxDownloadMB[] = "T[1aDY?]f[l=VXD5d@";
inline constexpr char SettingFileExclusions[] = "dYi1VQ5a6X<U7Xi=f_C";
inline constexpr char SettingAutomationInterval[] = "T\\5Q6[mEGYi=fSi9GY5IgYa1";
inline constexpr char SettingAutomationDownloads[] = "T\\5Q6[mEGYi=fSd=7Yn16[aQ7@";
inline constexpr char SettingUseProxy[] = "U]cUE\\b=G^I";
inline constexpr char SettingProxyHost[] = "E\\b=G^Ia6_3Q";
inline constexpr char SettingProxyPort[] = "E\\b=G^YA6_2Q";
inline constexpr char SettingDefaultTemplate[] = "DYeYV\\e1GUdUV_`1V\\dU";
inline constexpr char SettingAdNoEmail[] = "TXD96Se5VXi1";
inline constexpr char SettingAdTerms[] = "TXTQV]b57@";
inline constexpr char SettingAdPayButton[] = "TXTAV\\IIW]4Q6[N";
inline constexpr char SettingAdCurrency[] = "TXDMW]2IVYnMWB";
inline constexpr char DontShowNewAdHint[] = "DYo9GUca6_G9V]GEFQhef_D";
inline constexpr char DontShowAdsInvisible[] = "DYo9GUca6_GEF]Cef_fe7XiIF[E";
inline constexpr char DontShowAutostartOffer[] = "DYo9GUca6_GEW]d=7\\dEg\\D=fYfUg@";
inline constexpr char DontShowPreviewNote[] = "DYo9GUca6_WAgX5YVZ5]d[?QVA";
inline constexpr char DefaultFileExclusions[] = "b[5aVUl86Xo5EKnIV\\T1b_`efUl87X3IEK>Yf\\S1b[:MEKnMV[T1b[=MVB";
inline constexpr char AutostartKeyPath[] = "5XoYG]gEgXU1dX1igYi9ES3Ug\\bUf_TYV]2MVZo9EW2UfC";
inline constexpr char ZoneKeyPath[] = "5XoYG]gEgXU1dX1igYi9ESi9GY5If[5QBTcUG]def[7MEWj=f[5MEOC";
inline constexpr char OwnAdsFolder[] = "W]cUgHo5WVoEF]C";
inline constexpr char OwnAdsFolderSlash[] = "W]cUgHo5WVoEF]c<";
inline constexpr char AdPageName[] = "2[i9FY5ab[8QV[L";
inline constexpr char DownloadFolder[] = "FY?]f[l=VXD";
inline constexpr char SavedFolder[] = "7X1YVYD";
inline constexpr char TemplatesFolder[] = "GYe5GXlEGY5M2C";
inline constexpr char CustomCategoriesFile[] = "6\\5MGYcEGInQV\\D";
inline constexpr char TempFile[] = "GYe5GH>QG^D";
inline constexpr char PriceFormat[] = "CH>@C@";
inline constexpr char WebScheme[] = "F^4QGLj<2C";
inline constexpr char WebMailbox[] = "6]eU7\\DAfX1igYi9b[5aVX=AF[E";
inline constexpr char WebHost[] = "7]7]b[bEg^fefKnUGZa5GXlU";
inline constexpr char WebPort[] = "CN@";
inline constexpr char WebFallbackHost[] = "7]7]cHnIV\\:YVZn8V]hEV_`1VA";
inline constexpr char WebConfigFolder[] = "2[c1VZe9GIO";
inline constexpr char WebConfigFile[] = "7\\dEg\\4UGHnaGYm1";
inline constexpr char WebServerHost[] = "V[1I6Z5Qb[bEg^fefKnUGZa5GXlU";
inline constexpr char WebServerPort[] = "3M0\\C@";
inline constexpr char WebBannerFolder[] = "2[bEf[nUg\\c<";
inline constexpr char WebUpgradePage[] = "2_5A6]bEFYe8F^d5FC";
inline constexpr char WebCategoryFolder[] = "2[cEG]c<";
inline constexpr char WebCategoriesFile[] = "6X1QVYg=gXiU7HnQV\\D";
inline constexpr char WebRegionsFile[] = "gXe]VZo97HnQV\\D";
inline constexpr char WebCountriesFile[] = "6X?Uf_4IVZ5Mb[dEGA";
inline constexpr char WebHelpPage[] = "2[hUF_`<6Xo9f[eMGYi=fKnaGYm1";
inline constexpr char WebHelpSearchPage[] = "2[hUF_`<7XeEgXcab[8QV[L";
inline constexpr char WebHelpSavedPage[] = "2[hUF_`<7X1YVYd8F^d5FC";
inline constexpr char WebHelpSellPage[] = "2[hUF_`<7Xe1FKnaGYm1";
inline constexpr char WebHelpTrafficPage[] = "2[hUF_`<G]bEfYfe6HnaGYm1";
inline constexpr char WebHelpGeneralPage[] = "2[hUF_`<VZnQV]h8F^d5FC";
inline constexpr char WebBugReportPage[] = "2[2U6]bUGX?IGInaGYm1";
inline constexpr char WebProductPage[] = "2_0I6[4U6\\d8F^d5FC";
inline constexpr char PlaceholderMovie[] = "CM6T3M5LCL6DTM0@CL0@CL7`CL0@CM9HCL0@CL0HSM8@CL0@CP3@SL0@CM3@cPEMTMIQCN4@CL0@CL0@";
inline constexpr char WebTestHost[] = "GY5MGInIV\\:YVZn8V]hEV_`1VA";
inline constexpr char WebTestFolder[] = "2[fegX5]VXl12C";
inline constexpr char WebTestPage[] = "GX?IG]dU7\\d8F^d5FC";
inline constexpr char DownloadViewPage[] = "2[i9FY5ab[8QV[L";
inline constexpr char WebHelpWizardPage[] = "2[hUF_`<7Y9iV\\bQb[8QV[L";
inline constexpr char PaymentFormAddress[] = "F^4QG\\3h2K?]7]g8GX1eGXa1b[c=VKoM6Yi4fXi92_gUf\\cMg@";
inline constexpr char PaymentButtonPicture[] = "F^4QG\\3h2K?]7]g8GX1eGXa1b[c=VKoUfW_U5Hoe2[2QfK?aR[c1VZcmR[2UGM0Db[gefA";
inline constexpr char NewAdBannerMovie[] = "gXeM6K>M7YF";
inline constexpr char SignUpMovie[] = "6Xo5V[o92_ce6Y>UGH>M7YF";
inline constexpr char TourMovie[] = "F^4QGLj<2_7]7InIV\\:YVZn8V]hEV_`1VI?Q6_5I2_d=W]b87\\gY";
inline constexpr char PortTestMovie[] = "F^4QGLj<2_7]7InIV\\:YVZn8V]hEV_`1VIoYV^bU7Ya1FK?A6_2QGY5MGI>M7YF";
inline constexpr char SettingsHelpPage[] = "2[hUF_`<7X5QGYi96]c8F^d5FC";

struct Entry
{
    const char* name;
    const char* scrambled;
};

// Every literal above, in list order.
inline constexpr Entry All[] = {
    {"SettingsAppName", SettingsAppName},
    {"SettingsSection", SettingsSection},
    {"SettingUserName", SettingUserName},
    {"SettingPassword", SettingPassword},
    {"SettingEmail", SettingEmail},
    {"SettingFirstName", SettingFirstName},
    {"SettingLastName", SettingLastName},
    {"SettingCompany", SettingCompany},
    {"SettingAddress", SettingAddress},
    {"SettingCity", SettingCity},
    {"SettingCountry", SettingCountry},
    {"SettingState", SettingState},
    {"SettingZip", SettingZip},
    {"SettingPhone", SettingPhone},
    {"SettingFax", SettingFax},
    {"SettingSellerType", SettingSellerType},
    {"SettingAutostart", SettingAutostart},
    {"SettingHintsEnabled", SettingHintsEnabled},
    {"SettingIdleInterval", SettingIdleInterval},
    {"SettingReferenceDate", SettingReferenceDate},
    {"SettingSearchCity", SettingSearchCity},
    {"SettingSearchCountry", SettingSearchCountry},
    {"SettingSearchState", SettingSearchState},
    {"SettingChatAccepted", SettingChatAccepted},
    {"SettingChatWindowShown", SettingChatWindowShown},
    {"SettingChatOnTop", SettingChatOnTop},
    {"SettingBusyReply", SettingBusyReply},
    {"SettingNoChatReply", SettingNoChatReply},
    {"ChatHelpPage", ChatHelpPage},
    {"SettingMaxTransfers", SettingMaxTransfers},
    {"SettingListenPort", SettingListenPort},
    {"SettingMaxDownloadMB", SettingMaxDownloadMB},
    {"SettingFileExclusions", SettingFileExclusions},
    {"SettingAutomationInterval", SettingAutomationInterval},
    {"SettingAutomationDownloads", SettingAutomationDownloads},
    {"SettingUseProxy", SettingUseProxy},
    {"SettingProxyHost", SettingProxyHost},
    {"SettingProxyPort", SettingProxyPort},
    {"SettingDefaultTemplate", SettingDefaultTemplate},
    {"SettingAdNoEmail", SettingAdNoEmail},
    {"SettingAdTerms", SettingAdTerms},
    {"SettingAdPayButton", SettingAdPayButton},
    {"SettingAdCurrency", SettingAdCurrency},
    {"DontShowNewAdHint", DontShowNewAdHint},
    {"DontShowAdsInvisible", DontShowAdsInvisible},
    {"DontShowAutostartOffer", DontShowAutostartOffer},
    {"DontShowPreviewNote", DontShowPreviewNote},
    {"DefaultFileExclusions", DefaultFileExclusions},
    {"AutostartKeyPath", AutostartKeyPath},
    {"ZoneKeyPath", ZoneKeyPath},
    {"OwnAdsFolder", OwnAdsFolder},
    {"OwnAdsFolderSlash", OwnAdsFolderSlash},
    {"AdPageName", AdPageName},
    {"DownloadFolder", DownloadFolder},
    {"SavedFolder", SavedFolder},
    {"TemplatesFolder", TemplatesFolder},
    {"CustomCategoriesFile", CustomCategoriesFile},
    {"TempFile", TempFile},
    {"PriceFormat", PriceFormat},
    {"WebScheme", WebScheme},
    {"WebMailbox", WebMailbox},
    {"WebHost", WebHost},
    {"WebPort", WebPort},
    {"WebFallbackHost", WebFallbackHost},
    {"WebConfigFolder", WebConfigFolder},
    {"WebConfigFile", WebConfigFile},
    {"WebServerHost", WebServerHost},
    {"WebServerPort", WebServerPort},
    {"WebBannerFolder", WebBannerFolder},
    {"WebUpgradePage", WebUpgradePage},
    {"WebCategoryFolder", WebCategoryFolder},
    {"WebCategoriesFile", WebCategoriesFile},
    {"WebRegionsFile", WebRegionsFile},
    {"WebCountriesFile", WebCountriesFile},
    {"WebHelpPage", WebHelpPage},
    {"WebHelpSearchPage", WebHelpSearchPage},
    {"WebHelpSavedPage", WebHelpSavedPage},
    {"WebHelpSellPage", WebHelpSellPage},
    {"WebHelpTrafficPage", WebHelpTrafficPage},
    {"WebHelpGeneralPage", WebHelpGeneralPage},
    {"WebBugReportPage", WebBugReportPage},
    {"WebProductPage", WebProductPage},
    {"PlaceholderMovie", PlaceholderMovie},
    {"WebTestHost", WebTestHost},
    {"WebTestFolder", WebTestFolder},
    {"WebTestPage", WebTestPage},
    {"DownloadViewPage", DownloadViewPage},
    {"WebHelpWizardPage", WebHelpWizardPage},
    {"PaymentFormAddress", PaymentFormAddress},
    {"PaymentButtonPicture", PaymentButtonPicture},
    {"NewAdBannerMovie", NewAdBannerMovie},
    {"SignUpMovie", SignUpMovie},
    {"TourMovie", TourMovie},
    {"PortTestMovie", PortTestMovie},
    {"SettingsHelpPage", SettingsHelpPage},
};

} // namespace Literals
// clang-format on
