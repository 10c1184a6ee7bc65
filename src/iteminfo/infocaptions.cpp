/*
 * Supplies the column headings for the grids of the item window. makeTable maps a tab key to its
 * captions, InfoCaptions looks a key up in that table, and ItemListCaptions gives the fixed
 * headings of the copy list. The captions carry no column numbers: their order alone ties them to
 * the columns the tab loaders write, so a change on one side needs the same change on the other.
 */
#include "iteminfo/infocaptions.h"

#include <QHash>

namespace iteminfo {

namespace {
// The literals are taken as UTF-8 bytes; a Latin-1 conversion would garble the Chinese text.
QStringList list(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// The tabs about a copy and its reader title their leading columns alike.
QStringList copyReaderBlock() { return list({"索书号", "财产号", "条码号", "馆藏地", "证件号", "读者姓名", "单位", "职业"}); }
QStringList copyBlock() { return list({"索书号", "财产号", "条码号"}); }

// The first caption of a list belongs to grid column 1. For BaseInfo the 14 captions match columns
// 1 to 14 as ShowPageBaseInfo fills them.
QHash<QString, QStringList> makeTable()
{
    QHash<QString, QStringList> t;
    t.insert(QStringLiteral("BaseInfo"),
             list({"索书号", "流通类型", "借阅等级", "分类法", "总复本数", "在馆复本", "可借复本", "借出复本",
                   "当年流通次数", "总计流通次数", "当年阅览次数", "总计阅览次数", "当年预约次数", "总计预约次数"}));
    t.insert(QStringLiteral("CallNoInfo"), list({"索书号", "馆藏地", "总复本数", "在馆复本", "可借复本", "已借册数",
                                                 "当年借阅次数", "总计借阅次数", "年借阅率", "总借阅率"}));
    // The shared block takes columns 1 to 8, so 借阅日期 heads column 9. A caption added to the block
    // would move the later columns of every tab that uses it.
    t.insert(QStringLiteral("LendInfo"),
             copyReaderBlock() + list({"借阅日期", "应还日期", "续借日期", "续借次数", "催还日期", "催还次数", "附件",
                                       "经手人", "借阅规则", "读者条码号"}));
    t.insert(QStringLiteral("LendHistory"),
             copyReaderBlock() + list({"借阅日期", "归还日期", "超期时间", "续借日期", "续借次数", "催还日期", "催还次数",
                                       "借书经手人", "还书经手人", "借书地", "还书地", "MARC记录号", "分类法代码",
                                       "附件", "预约标识", "委托标识", "复印外借标识", "借阅规则", "读者条码号"}));
    t.insert(QStringLiteral("PregInfo"),
             list({"索书号", "馆藏地", "预约日期", "保留截止日期", "到书保留天数", "证件号", "读者姓名", "单位", "职业",
                   "当前排列号", "取书地", "送书地", "预约状态", "读者条码号"}));
    t.insert(QStringLiteral("PregArri"),
             copyReaderBlock() + list({"到书时间", "通知时间", "到书保留截止日期", "到书保留天数", "取书地", "送书地",
                                       "到书状态", "物流状态", "经手人", "读者条码号"}));
    t.insert(QStringLiteral("LostInfo"),
             copyReaderBlock() + list({"操作日期", "原始价格", "加工费1", "加工费2", "实际赔款额", "票据号",
                                       "赔偿遗失类型", "赔偿遗失操作状态", "经手人", "说明", "读者条码号"}));
    t.insert(QStringLiteral("VoltInfo"),
             copyReaderBlock() + list({"违章类型", "处理日期", "实际交款额", "票据号", "交款时间", "停借截止日期",
                                       "当前处理状态", "经手人", "说明", "读者条码号"}));
    t.insert(QStringLiteral("OperateInfo"),
             copyBlock() + list({"馆藏地", "处理类型", "处理批次", "处理日志标识", "发生日期", "原状态", "费用", "书刊去向",
                                 "经手人", "说明"}));
    t.insert(QStringLiteral("AdjustInfo"),
             copyBlock() + list({"调拨日期", "调拨批次", "原馆藏地", "新馆藏地", "原状态", "新状态", "经手人", "说明"}));
    t.insert(QStringLiteral("ExceedInfo"),
             copyReaderBlock() + list({"借阅时间", "归还日期", "应还日期", "超期时间", "应交款额", "实交款额", "票据号",
                                       "交款日期", "欠款执行情况", "经手人", "说明", "计时方式", "读者条码号"}));
    // 批次 and 获得方式 head columns 7 and 10, which ShowPageArriInfo leaves blank. They must stay in
    // the list, or the captions after them would stand over the wrong data.
    t.insert(QStringLiteral("ArriInfo"),
             copyBlock() + list({"馆藏地", "年代-卷-期", "书刊状态", "批次", "价格", "载体", "获得方式", "附件", "入藏日期",
                                 "记录变更日期", "经手人"}));
    t.insert(QStringLiteral("ReleInfo"),
             list({"索书号", "馆藏地", "委托日期", "保留截止日期", "申请保留天数", "委托馆藏地", "证件号", "姓名", "单位",
                   "职业", "当前排列号", "送书地", "委托状态", "读者条码号"}));
    t.insert(QStringLiteral("ReleArri"),
             list({"索书号", "财产号", "条码号", "馆藏地", "证件号", "姓名", "单位", "职业", "划到时间", "通知时间",
                   "划到保留截止日期", "划到保留天数", "委托借阅日期", "委托还书日期", "委托馆藏地", "划到馆藏地",
                   "委托还书馆藏地", "送书地", "委托处理标识", "经手人", "读者条码号"}));
    t.insert(QStringLiteral("Simple"), list({"字段名称", "内容"}));
    t.insert(QStringLiteral("Transport"),
             list({"财产号", "条码号", "批次号", "状态", "送交日期", "送交经手人", "送交馆藏地", "接收日期", "接收经手人",
                   "接收馆藏地", "源校区", "目标校区", "批次类型", "批次状态"}));
    return t;
}
}

// The table is built at the first call and kept for later ones. A key that is not in it gives an
// empty list, not an error.
QStringList InfoCaptions(const QString &key)
{
    static const QHash<QString, QStringList> table = makeTable();
    return table.value(key);
}

// The 20 captions match columns 1 to 20 of vsItemInfo as ShowPageCallNoInfo writes them. The list
// is static, so the returned reference stays valid after the call.
const QStringList &ItemListCaptions()
{
    static const QStringList captions =
        list({"索书号", "财产号", "条码号", "馆藏地", "当前所在地", "年代/卷/期", "书刊状态", "借阅状态", "价格", "载体",
              "附件", "排架号", "入藏日期", "当年流通次数", "总计流通次数", "首次使用日期", "最后使用日期", "记录变更日期",
              "经手人", "说明"});
    return captions;
}
}
