#pragma once
// The display texts of the reservation and fetch-request codes, one function per table and place. A
// code without a text is shown as the code itself.
#include <QString>

namespace reservations {
QString PregFlagText(const QString &code);             // preg_lst.preg_flag
QString PregArriDealText(const QString &code);         // preg_arri_lst.pregarri_deal_flag
QString TakeFlagText(const QString &code);             // preg_arri_lst.take_flag
QString RelegateFlagText(const QString &code);         // relegate_lst.relegate_flag, information windows
QString RelegateFlagShelfText(const QString &code);    // relegate_lst.relegate_flag, the shelf list
QString RelegateEndFlagText(const QString &code);        // relegate_arri_lst.relegate_end_flag
}
