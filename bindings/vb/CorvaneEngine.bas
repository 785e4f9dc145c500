Attribute VB_Name = "CorvaneEngine"
' Made by scripts/generate-bindings.py from include/CorvaneEngine.functions; edit that file, not this one.
'
' CorvaneEngine from VB6 and VBA: every function of CorvaneEngine.dll
' under its C name. Every argument is a Long (32-bit integer) or a
' Single (32-bit float) passed ByVal; every result a Long. A buffer
' argument (extensions) takes the first element of an array, ByRef.
' CorvaneEngine.dll must lie beside the program (or the document's
' host), in the current folder or on PATH: the 32-bit DLL for VB6 and
' 32-bit Office, the 64-bit one for 64-bit Office (VBA7, PtrSafe).
Option Explicit

' Shape codes of cvCreateObj and cvCreateObjEx.
Public Const CV_SHAPE_BOX As Long = 0
Public Const CV_SHAPE_SPHERE As Long = 1
Public Const CV_SHAPE_CAPSULE As Long = 2
' Number of object slots; spawns past it recycle the oldest slot.
Public Const CV_OBJECT_CAPACITY As Long = 10000

#If VBA7 Then

' 1. Asks whether to run fullscreen, opens the 640x480 window; 1 when the window and its GL context exist, else 0.
Public Declare PtrSafe Function InitCorvaneEngine Lib "CorvaneEngine.dll" () As Long

' 2. Shows "SetPosObject x<x>" in a message box and returns 1 once it is closed; stores nothing.
Public Declare PtrSafe Function cvSetObjPosx Lib "CorvaneEngine.dll" (ByVal x As Single) As Long

' 3. Closes the window unless already shut down, sets the shutdown flag; returns the wParam of the last message taken (0 if none).
Public Declare PtrSafe Function cvShutdown Lib "CorvaneEngine.dll" () As Long

' 4. Ends a frame: fps line once a second, one window message, present; Escape quits, F1 toggles fullscreen. Result not meaningful.
Public Declare PtrSafe Function cvRender Lib "CorvaneEngine.dll" () As Long

' 5. Starts a frame: light, clear, frame clock, camera view; always 1.
Public Declare PtrSafe Function cvBeginScene Lib "CorvaneEngine.dll" () As Long

' 6. Ignores its seven arguments, creates nothing; always 1.
Public Declare PtrSafe Function cvCreateBox Lib "CorvaneEngine.dll" (ByVal a As Long, ByVal b As Long, ByVal c As Long, ByVal d As Long, ByVal e As Long, ByVal f As Long, ByVal g As Long) As Long

' 7. Spawns a shape at (x,y,z) turned by angle radians about (ax,ay,az) with sizes (sx,sy,sz); returns its slot 0..9999, or -1 when refused. Recycling wakes what touched the released object.
Public Declare PtrSafe Function cvCreateObj Lib "CorvaneEngine.dll" (ByVal shape As Long, ByVal x As Single, ByVal y As Single, ByVal z As Single, ByVal ax As Single, ByVal ay As Single, ByVal az As Single, ByVal angle As Single, ByVal sx As Single, ByVal sy As Single, ByVal sz As Single) As Long

' 8. Finds contacts (at most 100000 joints a step) and, when pause is 0, advances the world by 0.02; 1, or 0 when refused (before cvInitPhysics) or out of memory.
Public Declare PtrSafe Function cvSimulationStep Lib "CorvaneEngine.dll" (ByVal pause As Long) As Long

' 9. Creates a new physics world (gravity -1.5 along z) and empties the object table; always 1.
Public Declare PtrSafe Function cvInitPhysics Lib "CorvaneEngine.dll" () As Long

' 10. Draws every object with its shadow, in yellow; always 1.
Public Declare PtrSafe Function cvDrawObjs Lib "CorvaneEngine.dll" () As Long

' 11. Sets the eye point from the next cvBeginScene on; 1, or 0 when refused (NaN/inf).
Public Declare PtrSafe Function cvSetCameraPos Lib "CorvaneEngine.dll" (ByVal x As Single, ByVal y As Single, ByVal z As Single) As Long

' 12. Sets the point looked at from the next cvBeginScene on; 1, or 0 when refused (NaN/inf).
Public Declare PtrSafe Function cvSetCameraLookAt Lib "CorvaneEngine.dll" (ByVal x As Single, ByVal y As Single, ByVal z As Single) As Long

' 13. Moves the eye by (dx,dy,dz) per 10000 ms of the last frame time; 1, or 0 when refused (NaN/inf).
Public Declare PtrSafe Function cvIncCameraPos Lib "CorvaneEngine.dll" (ByVal dx As Single, ByVal dy As Single, ByVal dz As Single) As Long

' 14. Draws the 200x200 ground square at z = 0. Result not meaningful.
Public Declare PtrSafe Function cvDrawGround Lib "CorvaneEngine.dll" () As Long

' 15. Adds the world-space force (fx,fy,fz) to the object in slot index for the next step, waking it if asleep; 1, or 0 when refused.
Public Declare PtrSafe Function cvAddForce Lib "CorvaneEngine.dll" (ByVal index As Long, ByVal fx As Single, ByVal fy As Single, ByVal fz As Single) As Long

' 16. Sets the drawing colour (objects are always drawn yellow). Result not meaningful.
Public Declare PtrSafe Function cvDSetColor Lib "CorvaneEngine.dll" (ByVal r As Single, ByVal g As Single, ByVal b As Single) As Long

' 17. 1 once the engine has shut down, else 0.
Public Declare PtrSafe Function cvIsShutdown Lib "CorvaneEngine.dll" () As Long

' 18. Sets the pending spawn position of cvCreateObjEx; 1, or 0 when refused (NaN/inf).
Public Declare PtrSafe Function cvSetObjPos Lib "CorvaneEngine.dll" (ByVal x As Single, ByVal y As Single, ByVal z As Single) As Long

' 19. Sets the pending spawn rotation: angle radians about (ax,ay,az); 1, or 0 when refused (NaN/inf).
Public Declare PtrSafe Function cvSetObjRot Lib "CorvaneEngine.dll" (ByVal ax As Single, ByVal ay As Single, ByVal az As Single, ByVal angle As Single) As Long

' 20. Sets the pending spawn sizes; 1, or 0 when refused (NaN/inf).
Public Declare PtrSafe Function cvSetObjSize Lib "CorvaneEngine.dll" (ByVal sx As Single, ByVal sy As Single, ByVal sz As Single) As Long

' 21. Spawns a shape from the pending position, rotation and sizes; returns its slot, or -1 when refused.
Public Declare PtrSafe Function cvCreateObjEx Lib "CorvaneEngine.dll" (ByVal shape As Long) As Long

' 22. Adds a ground plane z = 0 to the world; always 1. Every plane costs each step a test against every object (a note on stderr at the 17th).
Public Declare PtrSafe Function cvCreateGround Lib "CorvaneEngine.dll" () As Long

' 23. Sets the density of later spawns (0.5 at start); 1, or 0 when refused (not finite and above 0).
Public Declare PtrSafe Function cvSetDensity Lib "CorvaneEngine.dll" (ByVal density As Single) As Long

' 24. Adds the force (fx,fy,fz) to the object in slot 1, whatever the first argument, waking it if asleep; 1, or 0 when refused.
Public Declare PtrSafe Function cvAddForcex Lib "CorvaneEngine.dll" (ByVal ignored As Long, ByVal fx As Single, ByVal fy As Single, ByVal fz As Single) As Long

#Else

' 1. Asks whether to run fullscreen, opens the 640x480 window; 1 when the window and its GL context exist, else 0.
Public Declare Function InitCorvaneEngine Lib "CorvaneEngine.dll" () As Long

' 2. Shows "SetPosObject x<x>" in a message box and returns 1 once it is closed; stores nothing.
Public Declare Function cvSetObjPosx Lib "CorvaneEngine.dll" (ByVal x As Single) As Long

' 3. Closes the window unless already shut down, sets the shutdown flag; returns the wParam of the last message taken (0 if none).
Public Declare Function cvShutdown Lib "CorvaneEngine.dll" () As Long

' 4. Ends a frame: fps line once a second, one window message, present; Escape quits, F1 toggles fullscreen. Result not meaningful.
Public Declare Function cvRender Lib "CorvaneEngine.dll" () As Long

' 5. Starts a frame: light, clear, frame clock, camera view; always 1.
Public Declare Function cvBeginScene Lib "CorvaneEngine.dll" () As Long

' 6. Ignores its seven arguments, creates nothing; always 1.
Public Declare Function cvCreateBox Lib "CorvaneEngine.dll" (ByVal a As Long, ByVal b As Long, ByVal c As Long, ByVal d As Long, ByVal e As Long, ByVal f As Long, ByVal g As Long) As Long

' 7. Spawns a shape at (x,y,z) turned by angle radians about (ax,ay,az) with sizes (sx,sy,sz); returns its slot 0..9999, or -1 when refused. Recycling wakes what touched the released object.
Public Declare Function cvCreateObj Lib "CorvaneEngine.dll" (ByVal shape As Long, ByVal x As Single, ByVal y As Single, ByVal z As Single, ByVal ax As Single, ByVal ay As Single, ByVal az As Single, ByVal angle As Single, ByVal sx As Single, ByVal sy As Single, ByVal sz As Single) As Long

' 8. Finds contacts (at most 100000 joints a step) and, when pause is 0, advances the world by 0.02; 1, or 0 when refused (before cvInitPhysics) or out of memory.
Public Declare Function cvSimulationStep Lib "CorvaneEngine.dll" (ByVal pause As Long) As Long

' 9. Creates a new physics world (gravity -1.5 along z) and empties the object table; always 1.
Public Declare Function cvInitPhysics Lib "CorvaneEngine.dll" () As Long

' 10. Draws every object with its shadow, in yellow; always 1.
Public Declare Function cvDrawObjs Lib "CorvaneEngine.dll" () As Long

' 11. Sets the eye point from the next cvBeginScene on; 1, or 0 when refused (NaN/inf).
Public Declare Function cvSetCameraPos Lib "CorvaneEngine.dll" (ByVal x As Single, ByVal y As Single, ByVal z As Single) As Long

' 12. Sets the point looked at from the next cvBeginScene on; 1, or 0 when refused (NaN/inf).
Public Declare Function cvSetCameraLookAt Lib "CorvaneEngine.dll" (ByVal x As Single, ByVal y As Single, ByVal z As Single) As Long

' 13. Moves the eye by (dx,dy,dz) per 10000 ms of the last frame time; 1, or 0 when refused (NaN/inf).
Public Declare Function cvIncCameraPos Lib "CorvaneEngine.dll" (ByVal dx As Single, ByVal dy As Single, ByVal dz As Single) As Long

' 14. Draws the 200x200 ground square at z = 0. Result not meaningful.
Public Declare Function cvDrawGround Lib "CorvaneEngine.dll" () As Long

' 15. Adds the world-space force (fx,fy,fz) to the object in slot index for the next step, waking it if asleep; 1, or 0 when refused.
Public Declare Function cvAddForce Lib "CorvaneEngine.dll" (ByVal index As Long, ByVal fx As Single, ByVal fy As Single, ByVal fz As Single) As Long

' 16. Sets the drawing colour (objects are always drawn yellow). Result not meaningful.
Public Declare Function cvDSetColor Lib "CorvaneEngine.dll" (ByVal r As Single, ByVal g As Single, ByVal b As Single) As Long

' 17. 1 once the engine has shut down, else 0.
Public Declare Function cvIsShutdown Lib "CorvaneEngine.dll" () As Long

' 18. Sets the pending spawn position of cvCreateObjEx; 1, or 0 when refused (NaN/inf).
Public Declare Function cvSetObjPos Lib "CorvaneEngine.dll" (ByVal x As Single, ByVal y As Single, ByVal z As Single) As Long

' 19. Sets the pending spawn rotation: angle radians about (ax,ay,az); 1, or 0 when refused (NaN/inf).
Public Declare Function cvSetObjRot Lib "CorvaneEngine.dll" (ByVal ax As Single, ByVal ay As Single, ByVal az As Single, ByVal angle As Single) As Long

' 20. Sets the pending spawn sizes; 1, or 0 when refused (NaN/inf).
Public Declare Function cvSetObjSize Lib "CorvaneEngine.dll" (ByVal sx As Single, ByVal sy As Single, ByVal sz As Single) As Long

' 21. Spawns a shape from the pending position, rotation and sizes; returns its slot, or -1 when refused.
Public Declare Function cvCreateObjEx Lib "CorvaneEngine.dll" (ByVal shape As Long) As Long

' 22. Adds a ground plane z = 0 to the world; always 1. Every plane costs each step a test against every object (a note on stderr at the 17th).
Public Declare Function cvCreateGround Lib "CorvaneEngine.dll" () As Long

' 23. Sets the density of later spawns (0.5 at start); 1, or 0 when refused (not finite and above 0).
Public Declare Function cvSetDensity Lib "CorvaneEngine.dll" (ByVal density As Single) As Long

' 24. Adds the force (fx,fy,fz) to the object in slot 1, whatever the first argument, waking it if asleep; 1, or 0 when refused.
Public Declare Function cvAddForcex Lib "CorvaneEngine.dll" (ByVal ignored As Long, ByVal fx As Single, ByVal fy As Single, ByVal fz As Single) As Long

#End If
