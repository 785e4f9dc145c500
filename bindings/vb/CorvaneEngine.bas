Attribute VB_Name = "CorvaneEngine"
' Made by scripts/generate-bindings.py from include/CorvaneEngine.toml; edit that file, not this one.
'
' CorvaneEngine from VB6 and VBA: every function of CorvaneEngine.dll
' under its C name. Every argument is a Long (32-bit integer) or a
' Single (32-bit float) passed ByVal; every result a Long. A buffer
' argument (extensions) takes the first element of an array, ByRef:
'   Dim pose(0 To 6) As Single: ok = cvGetObjPose(slot, pose(0))
'   ReDim records(0 To n - 1) As CvObjRecord: n = cvGetAllPoses(records(0), n)
' A path is a String; text comes back in a String filled beforehand:
'   text = String$(256, vbNullChar): n = cvGetLastRefusal(text, Len(text))
' (n is the line's full length: the text ends at the first vbNullChar).
' CorvaneEngine.dll must lie beside the program (or the document's
' host), in the current folder or on PATH: the 32-bit DLL for VB6 and
' 32-bit Office, the 64-bit one for 64-bit Office (VBA7, PtrSafe).
Option Explicit

' Shape code: a box; sizes: side lengths sx, sy, sz.
Public Const CV_SHAPE_BOX As Long = 0
' Shape code: a sphere; sizes: diameter sx.
Public Const CV_SHAPE_SPHERE As Long = 1
' Shape code: a capsule; sizes: diameter sx, cylinder length sy, along z.
Public Const CV_SHAPE_CAPSULE As Long = 2
' Number of object slots; spawns past it recycle the oldest slot.
Public Const CV_OBJECT_CAPACITY As Long = 10000
' cvGetObjShape and cvIsObjAsleep: the slot holds no object (no line).
Public Const CV_NO_OBJECT As Long = -1
' cvGetObjShape and cvIsObjAsleep: refused (index outside 0..9999, another thread).
Public Const CV_REFUSED_QUERY As Long = -2

' One object as cvGetAllPoses writes it: 64 bytes, sixteen 4-byte fields, no padding.
Public Type CvObjRecord
    slot As Long
    shape As Long
    asleep As Long
    position(0 To 2) As Single
    orientation(0 To 3) As Single
    linearVelocity(0 To 2) As Single
    angularVelocity(0 To 2) As Single
End Type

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

' 7. Spawns a shape at (x,y,z) turned by angle radians about (ax,ay,az) with sizes (sx,sy,sz); returns its slot 0..9999, or -1 when refused (past the limits above). Recycling wakes what touched the released object.
Public Declare PtrSafe Function cvCreateObj Lib "CorvaneEngine.dll" (ByVal shape As Long, ByVal x As Single, ByVal y As Single, ByVal z As Single, ByVal ax As Single, ByVal ay As Single, ByVal az As Single, ByVal angle As Single, ByVal sx As Single, ByVal sy As Single, ByVal sz As Single) As Long

' 8. Finds contacts (at most 100000 joints a step between objects, the ground's always) and, when pause is 0, advances the world by 0.02; 1, or 0 when refused (before cvInitPhysics) or out of memory.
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

' 15. Adds the world-space force (fx,fy,fz) to the object in slot index for the next step, waking it if asleep; 1, or 0 when refused (above 1e5 times its mass).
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

' 22. Adds a ground plane z = 0 to the world; 1, or 0 when refused (the world has its 4 planes: each costs every step a test against every object).
Public Declare PtrSafe Function cvCreateGround Lib "CorvaneEngine.dll" () As Long

' 23. Sets the density of later spawns (0.5 at start); 1, or 0 when refused (outside 1e-6..1e6).
Public Declare PtrSafe Function cvSetDensity Lib "CorvaneEngine.dll" (ByVal density As Single) As Long

' 24. Adds the force (fx,fy,fz) to the object in slot 1, whatever the first argument, waking it if asleep; 1, or 0 when refused (above 1e5 times its mass).
Public Declare PtrSafe Function cvAddForcex Lib "CorvaneEngine.dll" (ByVal ignored As Long, ByVal fx As Single, ByVal fy As Single, ByVal fz As Single) As Long

' 25 (extension). Extension. The number of objects in the table (0..10000); -1 only when refused (another thread).
Public Declare PtrSafe Function cvGetObjCount Lib "CorvaneEngine.dll" () As Long

' 26 (extension). Extension. The shape code (CV_SHAPE_*) of the object in slot index; CV_NO_OBJECT for an empty slot, CV_REFUSED_QUERY when refused.
Public Declare PtrSafe Function cvGetObjShape Lib "CorvaneEngine.dll" (ByVal index As Long) As Long

' 27 (extension). Extension. Writes the object's position and orientation to out7: x, y, z, qw, qx, qy, qz (a unit quaternion); 1, or 0 when refused (index, empty slot, null).
Public Declare PtrSafe Function cvGetObjPose Lib "CorvaneEngine.dll" (ByVal index As Long, ByRef out7 As Single) As Long

' 28 (extension). Extension. Writes the object's linear and angular velocity to out6: vx, vy, vz, wx, wy, wz; 1, or 0 when refused (index, empty slot, null).
Public Declare PtrSafe Function cvGetObjVelocity Lib "CorvaneEngine.dll" (ByVal index As Long, ByRef out6 As Single) As Long

' 29 (extension). Extension. 1 when the object in slot index is asleep (resting, not stepped), 0 when awake; CV_NO_OBJECT for an empty slot, CV_REFUSED_QUERY when refused.
Public Declare PtrSafe Function cvIsObjAsleep Lib "CorvaneEngine.dll" (ByVal index As Long) As Long

' 30 (extension). Extension. Writes one CvObjRecord per object, by slot, into records (room for capacity records); the number written, or -1 when refused (null, capacity below cvGetObjCount).
Public Declare PtrSafe Function cvGetAllPoses Lib "CorvaneEngine.dll" (ByRef records As CvObjRecord, ByVal capacity As Long) As Long

' 31 (extension). Extension. The frame's width in pixels (640 in the engine's window); 0 without a window.
Public Declare PtrSafe Function cvGetFrameWidth Lib "CorvaneEngine.dll" () As Long

' 32 (extension). Extension. The frame's height in pixels (480 in the engine's window); 0 without a window.
Public Declare PtrSafe Function cvGetFrameHeight Lib "CorvaneEngine.dll" () As Long

' 33 (extension). Extension. Copies the frame being drawn as RGB bytes into pixels (room for capacity bytes, at least width x height x 3); the bytes written, or 0 when refused.
Public Declare PtrSafe Function cvReadFrame Lib "CorvaneEngine.dll" (ByRef pixels As Byte, ByVal capacity As Long) As Long

' 34 (extension). Extension. Writes the frame being drawn to the PNG file path (8-bit RGB; the system's narrow encoding), whole or not at all: a new file takes the name in one step, replacing an existing regular file; 1, or 0 when refused (a name of a link, folder, FIFO or device) or not written.
Public Declare PtrSafe Function cvSaveFrame Lib "CorvaneEngine.dll" (ByVal path As String) As Long

' 35 (extension). Extension. Sets the view's up vector from the next cvBeginScene on ((0,-1,0) until set and after InitCorvaneEngine); 1, or 0 when refused (NaN/inf, zero).
Public Declare PtrSafe Function cvSetCameraUp Lib "CorvaneEngine.dll" (ByVal x As Single, ByVal y As Single, ByVal z As Single) As Long

' 36 (extension). Extension. How many calls the calling thread has had refused so far (counting from 0, wrapping past 2^31-1).
Public Declare PtrSafe Function cvGetRefusalCount Lib "CorvaneEngine.dll" () As Long

' 37 (extension). Extension. Copies the calling thread's last refusal line (no line break; "" before any) into text, cut to capacity-1 bytes and ended by a 0 byte; returns its full length (null or capacity 0: nothing written).
Public Declare PtrSafe Function cvGetLastRefusal Lib "CorvaneEngine.dll" (ByVal text As String, ByVal capacity As Long) As Long

' 38 (extension). Extension. Writes the object's sizes to out3 as cvCreateObj takes them for its shape (box: sx, sy, sz; sphere: diameter, 0, 0; capsule: diameter, cylinder length, 0); 1, or 0 when refused (index, empty slot, null).
Public Declare PtrSafe Function cvGetObjSize Lib "CorvaneEngine.dll" (ByVal index As Long, ByRef out3 As Single) As Long

' 39 (extension). Extension. Writes each object's three sizes (cvGetObjSize's), by slot as cvGetAllPoses does, into triples (room for capacity floats); the number of objects written, or -1 when refused (null, capacity below 3 x cvGetObjCount).
Public Declare PtrSafe Function cvGetAllSizes Lib "CorvaneEngine.dll" (ByRef triples As Single, ByVal capacity As Long) As Long

' 40 (extension). Extension. From the next trace on, appends the trace to the file path (made if need be) instead of where it went; an empty path (or null) puts it back where it went at start (CORVANE_TRACE_FILE, else standard output). 1, or 0 when refused (the file cannot be opened: the trace stays where it was).
Public Declare PtrSafe Function cvSetTraceFile Lib "CorvaneEngine.dll" (ByVal path As String) As Long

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

' 7. Spawns a shape at (x,y,z) turned by angle radians about (ax,ay,az) with sizes (sx,sy,sz); returns its slot 0..9999, or -1 when refused (past the limits above). Recycling wakes what touched the released object.
Public Declare Function cvCreateObj Lib "CorvaneEngine.dll" (ByVal shape As Long, ByVal x As Single, ByVal y As Single, ByVal z As Single, ByVal ax As Single, ByVal ay As Single, ByVal az As Single, ByVal angle As Single, ByVal sx As Single, ByVal sy As Single, ByVal sz As Single) As Long

' 8. Finds contacts (at most 100000 joints a step between objects, the ground's always) and, when pause is 0, advances the world by 0.02; 1, or 0 when refused (before cvInitPhysics) or out of memory.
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

' 15. Adds the world-space force (fx,fy,fz) to the object in slot index for the next step, waking it if asleep; 1, or 0 when refused (above 1e5 times its mass).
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

' 22. Adds a ground plane z = 0 to the world; 1, or 0 when refused (the world has its 4 planes: each costs every step a test against every object).
Public Declare Function cvCreateGround Lib "CorvaneEngine.dll" () As Long

' 23. Sets the density of later spawns (0.5 at start); 1, or 0 when refused (outside 1e-6..1e6).
Public Declare Function cvSetDensity Lib "CorvaneEngine.dll" (ByVal density As Single) As Long

' 24. Adds the force (fx,fy,fz) to the object in slot 1, whatever the first argument, waking it if asleep; 1, or 0 when refused (above 1e5 times its mass).
Public Declare Function cvAddForcex Lib "CorvaneEngine.dll" (ByVal ignored As Long, ByVal fx As Single, ByVal fy As Single, ByVal fz As Single) As Long

' 25 (extension). Extension. The number of objects in the table (0..10000); -1 only when refused (another thread).
Public Declare Function cvGetObjCount Lib "CorvaneEngine.dll" () As Long

' 26 (extension). Extension. The shape code (CV_SHAPE_*) of the object in slot index; CV_NO_OBJECT for an empty slot, CV_REFUSED_QUERY when refused.
Public Declare Function cvGetObjShape Lib "CorvaneEngine.dll" (ByVal index As Long) As Long

' 27 (extension). Extension. Writes the object's position and orientation to out7: x, y, z, qw, qx, qy, qz (a unit quaternion); 1, or 0 when refused (index, empty slot, null).
Public Declare Function cvGetObjPose Lib "CorvaneEngine.dll" (ByVal index As Long, ByRef out7 As Single) As Long

' 28 (extension). Extension. Writes the object's linear and angular velocity to out6: vx, vy, vz, wx, wy, wz; 1, or 0 when refused (index, empty slot, null).
Public Declare Function cvGetObjVelocity Lib "CorvaneEngine.dll" (ByVal index As Long, ByRef out6 As Single) As Long

' 29 (extension). Extension. 1 when the object in slot index is asleep (resting, not stepped), 0 when awake; CV_NO_OBJECT for an empty slot, CV_REFUSED_QUERY when refused.
Public Declare Function cvIsObjAsleep Lib "CorvaneEngine.dll" (ByVal index As Long) As Long

' 30 (extension). Extension. Writes one CvObjRecord per object, by slot, into records (room for capacity records); the number written, or -1 when refused (null, capacity below cvGetObjCount).
Public Declare Function cvGetAllPoses Lib "CorvaneEngine.dll" (ByRef records As CvObjRecord, ByVal capacity As Long) As Long

' 31 (extension). Extension. The frame's width in pixels (640 in the engine's window); 0 without a window.
Public Declare Function cvGetFrameWidth Lib "CorvaneEngine.dll" () As Long

' 32 (extension). Extension. The frame's height in pixels (480 in the engine's window); 0 without a window.
Public Declare Function cvGetFrameHeight Lib "CorvaneEngine.dll" () As Long

' 33 (extension). Extension. Copies the frame being drawn as RGB bytes into pixels (room for capacity bytes, at least width x height x 3); the bytes written, or 0 when refused.
Public Declare Function cvReadFrame Lib "CorvaneEngine.dll" (ByRef pixels As Byte, ByVal capacity As Long) As Long

' 34 (extension). Extension. Writes the frame being drawn to the PNG file path (8-bit RGB; the system's narrow encoding), whole or not at all: a new file takes the name in one step, replacing an existing regular file; 1, or 0 when refused (a name of a link, folder, FIFO or device) or not written.
Public Declare Function cvSaveFrame Lib "CorvaneEngine.dll" (ByVal path As String) As Long

' 35 (extension). Extension. Sets the view's up vector from the next cvBeginScene on ((0,-1,0) until set and after InitCorvaneEngine); 1, or 0 when refused (NaN/inf, zero).
Public Declare Function cvSetCameraUp Lib "CorvaneEngine.dll" (ByVal x As Single, ByVal y As Single, ByVal z As Single) As Long

' 36 (extension). Extension. How many calls the calling thread has had refused so far (counting from 0, wrapping past 2^31-1).
Public Declare Function cvGetRefusalCount Lib "CorvaneEngine.dll" () As Long

' 37 (extension). Extension. Copies the calling thread's last refusal line (no line break; "" before any) into text, cut to capacity-1 bytes and ended by a 0 byte; returns its full length (null or capacity 0: nothing written).
Public Declare Function cvGetLastRefusal Lib "CorvaneEngine.dll" (ByVal text As String, ByVal capacity As Long) As Long

' 38 (extension). Extension. Writes the object's sizes to out3 as cvCreateObj takes them for its shape (box: sx, sy, sz; sphere: diameter, 0, 0; capsule: diameter, cylinder length, 0); 1, or 0 when refused (index, empty slot, null).
Public Declare Function cvGetObjSize Lib "CorvaneEngine.dll" (ByVal index As Long, ByRef out3 As Single) As Long

' 39 (extension). Extension. Writes each object's three sizes (cvGetObjSize's), by slot as cvGetAllPoses does, into triples (room for capacity floats); the number of objects written, or -1 when refused (null, capacity below 3 x cvGetObjCount).
Public Declare Function cvGetAllSizes Lib "CorvaneEngine.dll" (ByRef triples As Single, ByVal capacity As Long) As Long

' 40 (extension). Extension. From the next trace on, appends the trace to the file path (made if need be) instead of where it went; an empty path (or null) puts it back where it went at start (CORVANE_TRACE_FILE, else standard output). 1, or 0 when refused (the file cannot be opened: the trace stays where it was).
Public Declare Function cvSetTraceFile Lib "CorvaneEngine.dll" (ByVal path As String) As Long

#End If
