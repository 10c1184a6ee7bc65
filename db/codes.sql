-- The operation types and workload counters the desk writes, with the captions of the DATA1..DATA3
-- columns its log rows fill (empty where a type fills none): 日志查询 lists the types and 工作量统计
-- counts only codes that have a row here, so a library loaded without the demo needs them too.

INSERT INTO log_type (log_type, log_name, data_name1, data_name2, data_name3) VALUES
('20006', '条码更换', '操作', NULL, '原条码号|新条码号'),
('30013', '单册调拨', '操作', NULL, '原馆藏地|新馆藏地'),
('41001', '借书', '应还日期', '流通规则', NULL),
('41002', '还书', '超期天数', '超期违约金', NULL),
('41003', '续借', '应还日期', NULL, NULL),
('41004', '预约', '预约馆藏地', NULL, NULL),
('41005', '临时延期', '原应还日期', '新应还日期', NULL),
('41006', '当前所在地重置', '原所在地', '新所在地', NULL),
('42002', '读者密码修改', NULL, NULL, NULL),
('42009', '违章登记', '违章类型', '处理状态', '处理摘要'),
('42010', '违章处理', '违章类型', '处理状态', '摘要或金额'),
('42011', '违章删除', '违章类型', '处理状态', '罚款金额'),
('42012', '超期违约金处理', '馆藏地', '票据号', '应交实交'),
('42014', '取消预约', '馆藏地', '索书号', NULL),
('42015', '预约到书', '馆藏地', '索书号', NULL),
('42032', '红冲对账', '票据号', '金额', NULL),
('42044', '流通记录导入', '导入条数', '文件', NULL),
('42045', '流通记录恢复', '处理结果', NULL, NULL),
('42046', '流通记录清理', '处理结果', NULL, NULL),
('44002', '异馆还书', '馆藏地', NULL, NULL),
('60042', '登录', NULL, NULL, NULL),
('60043', '退出', NULL, NULL, NULL);

INSERT INTO job_type (job_type, job_name) VALUES
('309', '单册调拨'),
('401', '借书'),
('402', '还书'),
('403', '续借'),
('404', '预约'),
('414', '违章罚款'),
('415', '超期违约金交款'),
('419', '超期违约金免交或抵扣');
