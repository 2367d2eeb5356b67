import QtQuick
import Velmaron.Components
import Velmaron.Team

// The president creates a treasurer's account.
OfficerAccountForm {
    title: "Créer un Trésorier"
    role: OfficerFormState.Treasurer
    accent: Theme.teal600
    headerFrom: Theme.teal600
    headerTo: Theme.teal800
    headerIcon: "account_balance_wallet"
    headerTitle: "Créer le compte Trésorier"
    cardIcon: "account_balance_wallet"
    cardIconColor: Theme.teal600
    cardHeading: "Informations du Trésorier"
    noticeIcon: "shield"
    noticeColor: Theme.green800
    noticeTint: Theme.green50
    noticeText: "Le Trésorier disposera de son propre compte et accédera aux fonctionnalités financières autorisées pour son rôle."
    buttonIcon: "account_balance_wallet"
    buttonText: "CRÉER LE COMPTE TRÉSORIER"
}
