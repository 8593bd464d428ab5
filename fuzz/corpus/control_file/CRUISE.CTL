% Control file of the sample hub 1:250/10, read by quorvane in this directory.
% A line whose first word begins with % is a comment.
ZONE 1
MYNETNODE 250/10
MYNETHUB 250/10
% The uplink hub gets our consolidated report through the mailer's outbound.
UPLINK 250/1
OUTBOUND OUTBOUND
MODE CRASH
INCLUDE
% Local areas are not distributed.
EXCLUDE LOCAL
ADDINFO HUBNEWS.TXT
ARCHIVE ZIP
% The report files of the participating nodes.
250-12.QVL
250-13.QVL
250-14.QVL
260-5.QVL
251-1.QVL
