import QtQuick
import Velmaron

// The president creates a treasurer's account.
OfficerAccountForm {
    title: "Créer un Trésorier"
    role: OfficerFormState.Treasurer
    accent: "#00897B"
    headerFrom: "#00897B"
    headerTo: "#00695C"
    headerIcon: "account_balance_wallet"
    headerTitle: "Créer le compte Trésorier"
    cardIcon: "account_balance_wallet"
    cardIconColor: "#00897B"
    cardHeading: "Informations du Trésorier"
    noticeIcon: "shield"
    noticeColor: "#2E7D32"
    noticeTint: "#E8F5E9"
    noticeText: "Le Trésorier disposera de son propre compte et accédera aux fonctionnalités financières autorisées pour son rôle."
    buttonIcon: "account_balance_wallet"
    buttonText: "CRÉER LE COMPTE TRÉSORIER"
}
