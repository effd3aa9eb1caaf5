#pragma once
// Every text the code puts on screen, in English and Russian, as plain fields of the game-wide
// controller. Russian is shown exactly when the system language is Russian (see localised()).
#include <string>

namespace game {

struct TextTable {
    std::string strHighscore = "Highscore";
    std::string strHighscoreRus = "Рекорд";
    std::string strNewHigh = "New highscore";
    std::string strNewHighRus = "Новый рекорд";
    std::string strBossDead = "Boss defeated";
    std::string strBossDeadRus = "Босс побит!";
    // The boss world keeps no best time; a lost run's panel says so in the best time's place.
    std::string strBossAlive = "Boss still standing";
    std::string strBossAliveRus = "Босс устоял";
    std::string strUiLev1Label = "Green lands";
    std::string strUiLev1LabelRus = "Облачные земли";
    std::string strUiLev2Label = "Boss 1";
    std::string strUiLev2LabelRus = "Босс 1";
    std::string strUiLev3Label = "Destroyed lands";
    std::string strUiLev3LabelRus = "Мёртвые земли";
    std::string strSkin1Label = "Just Red";
    std::string strSkin1LabelRus = "Красный";
    std::string strSkin2Label = "Quorin Red";
    std::string strSkin2LabelRus = "Кворин красный";
    std::string strSkin3Label = "Red warrior";
    std::string strSkin3LabelRus = "Красный Воин";
    std::string strSkin4Label = "Red Ninja";
    std::string strSkin4LabelRus = "Красный ниндзя";
    std::string strSkin5Label = "Pirate";
    std::string strSkin5LabelRus = "Пират";
    std::string strSkin6Label = "Unicorn";
    std::string strSkin6LabelRus = "Единорог";
    std::string strSkin7Label = "Spikeless";
    std::string strSkin7LabelRus = "Безшиповый";
    std::string strSkin8Label = "Black guy";
    std::string strSkin8LabelRus = "Тёмный";
    std::string strSkin9Label = "Red robot";
    std::string strSkin9LabelRus = "Красный робот";
    std::string strSkin10Label = "PRO";
    std::string strSkin10LabelRus = "Профи";
    std::string strLoadingLayerLabel = "Loading...";
    std::string strLoadingLayerLabelRus = "Загрузка...";
    std::string strLockedLabel = "Locked";
    std::string strLockedLabelRus = "Закрыто";
    std::string strRate = "Rate";
    std::string strRateRus = "Оценить";
    std::string strShare = "Share";
    std::string strShareRus = "Поделиться";
    // What the share button puts on the clipboard (the best time follows) and its notice.
    std::string strShareText = "My best time in Red Run: ";
    std::string strShareTextRus = "Мой рекорд в Red Run: ";
    std::string strShareCopied = "Copied to the clipboard";
    std::string strShareCopiedRus = "Скопировано в буфер обмена";
    // Shown over the first run ever until the first drag.
    std::string strDragHint = "Drag anywhere to move";
    std::string strDragHintRus = "Води пальцем, чтобы двигаться";
    std::string strSelect = "Select";
    std::string strSelectRus = "Выбрать";
    std::string strSelected = "Selected";
    std::string strSelectedRus = "Выбран";
    std::string strFree = "Free";
    std::string strFreeRus = "Бесплатно";
    // The exchange panel's balance, and the line a tap on a price out of reach gets (the coins
    // still missing follow).
    std::string strYourCoins = "Your coins:";
    std::string strYourCoinsRus = "Ваши монеты:";
    std::string strCoinsMissing = "Coins missing: ";
    std::string strCoinsMissingRus = "Не хватает монет: ";
    std::string strBuy1freeExplRus =
        "Вы можете купить 1 бронзовую монету, используя обычные монеты. 1 бронзовая монета "
        "стоит 1000 обычных игровых монет.";
};

// The game's one language decision: whether texts are shown in Russian (only on a Russian
// system; Ukrainian and every other language get English). Asked anew each time a screen fills
// its texts; screens that lay Russian texts out differently ask it too.
bool textsInRussian();
// The Russian text when textsInRussian(), else the English one.
const std::string& localised(const std::string& english, const std::string& russian);

}  // namespace game
