@echo off
rem Serves the engine values of the simulator on this PC, read through its interface module
rem to panels on other PCs (network mode, TCP port 8000) and to tablets and
rem phones (their browser, port 8080), and announces itself on the network.
rem The window stays open when engine-sim ends, so that its message can be read.
title engine-sim: Serve panels and tablets
"%~dp0engine-sim.exe" --source link --tcp 8000 --web 8080 --listen 0.0.0.0
pause
