@ECHO OFF
REM The hub's nightly run: quorvane.exe, beside this file, runs in the hub
REM directory and appends its log (the final screen, the first and last
REM lines) to NIGHTLY.LOG there, one night after another. Set HUB to your
REM hub's directory; as it comes, it is the sample hub in HUB\ beside this
REM file. The exit code is quorvane's, for the Task Scheduler to show.
SETLOCAL
SET HUB=%~dp0HUB
CD /D "%HUB%"
IF ERRORLEVEL 1 EXIT /B 1
"%~dp0quorvane.exe" >>NIGHTLY.LOG 2>&1
EXIT /B %ERRORLEVEL%
