#pragma once

// Recommend to a friend: a new message in the user's mail program with a fixed subject, an
// invitation text on the clipboard to paste into it, the frame window minimised and the
// corner pop-up shown. Tools>"Recommend to a friend" and two banner buttons run it.

#include <QString>

// The mail link: no recipient, the fixed subject.
QString RecommendMailLink();

// The invitation: the user's name and, with `withAd`, the ad placed last in this run.
QString InvitationText(const QString& siteAddress, const QString& ownUserName, bool withAd,
                       const QString& lastAdTitle, const QString& lastAdShortDescription);

void RecommendToFriend(bool withAd);

// The banner movie's command event: "btnRecommend"/"btnRecommend2" with "up"; a command
// arriving while one runs is ignored.
void BannerCommand(const QString& command, const QString& arguments);
