-- ulvar46275903.sql - run after every connection, by every program that
-- starts, also by several at once: makes the script table, a small table of
-- cities and the demo scripts when they are missing, and brings scripts
-- that an earlier version of this file made up to date.
CREATE TABLE IF NOT EXISTS config (
  name VARCHAR(190) COLLATE utf8mb4_bin NOT NULL PRIMARY KEY,
  content MEDIUMTEXT
) CHARACTER SET utf8mb4;

CREATE TABLE IF NOT EXISTS city (
  id INT AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(40),
  country VARCHAR(40)
) CHARACTER SET utf8mb4;

-- The sample rows go in once, together with the scripts. Programs started
-- at once may all find the scripts missing and all add the rows: their
-- fixed ids make the key keep one of each, on one server and across a
-- cluster alike (a lock taken with GET_LOCK holds on one node only).
INSERT IGNORE INTO city (id, name, country)
SELECT id, name, country FROM (
  SELECT 1 AS id, 'Oslo' AS name, 'NO' AS country
  UNION ALL SELECT 2, 'Lyon', 'FR' UNION ALL SELECT 3, 'Graz', 'AT'
  UNION ALL SELECT 4, 'Porto', 'PT' UNION ALL SELECT 5, 'Turku', 'FI'
  UNION ALL SELECT 6, 'Gent', 'BE' UNION ALL SELECT 7, 'Cork', 'IE'
  UNION ALL SELECT 8, 'Bergen', 'NO' UNION ALL SELECT 9, 'Nantes', 'FR'
  UNION ALL SELECT 10, 'Linz', 'AT' UNION ALL SELECT 11, 'Braga', 'PT'
  UNION ALL SELECT 12, 'Tampere', 'FI' UNION ALL SELECT 13, 'Brugge', 'BE'
  UNION ALL SELECT 14, 'Galway', 'IE') AS seed
WHERE NOT EXISTS (SELECT 1 FROM config WHERE name = 'Login');

-- A script is added when it is missing, and replaced when it still holds
-- the text of an earlier version of this file (the MD5 sums below); one
-- that was changed since is left as it is. When a script here changes, the
-- MD5 sum of its text until then joins the list.
--
-- "Login" puts up the menu bar and the form, which "CityForm" builds; File
-- closes the form and opens it again, and each entry is enabled only where
-- it does something. CityCount turns the number of rows into the number of
-- pages; an empty table still has its one (empty) page. Paging counts the
-- rows anew, as other programs may have added or deleted some. After a
-- delete, "E" and then "G" with the page text "page/pages" that "N" gave
-- before (its number is read up to the slash) keep the page when it still
-- exists and go to the last one when it does not. A grid that shows a page
-- is always filled from the table anew, and the refill clears its
-- selection, so nothing stale can be selected and deleted again.
INSERT INTO config (name, content) VALUES
('Ini', '<Act><SetTitle title="Kestrum demo: cities"/><SetSize width="640" height="460"/></Act>'),
('Login',
'<MenuBar><MainMenu><set title="File"/>
  <Menu title="First page" name="first" run="CityFirst"/>
  <Menu title="Close the form" name="close" run="CityClose"/>
  <Menu title="Open the form" name="open" run="CityForm"/>
</MainMenu></MenuBar>
<Act><Load value="CityForm"/></Act>'),
('CityForm',
'<Panel>
  <Sizer><set orient="4"/>
    <StaticText title="Name" flag="2288"/><TextCtrl name="name" flag="240"/>
    <StaticText title="Country" flag="2288"/><TextCtrl name="country" flag="240"/>
    <Button name="add" title="Add" run="CityAdd" flag="240"/><Button name="del" title="Delete" run="CityDelete" flag="240"/></Sizer>
  <Grid name="cities" run="CityPick" proportion="1" flag="8432"/>
  <Sizer><set orient="4"/><Button name="prev" title="Prev" run="CityPrev" flag="240"/>
    <Button name="next" title="Next" run="CityNext" flag="240"/><StaticText name="page" title="-" flag="2288"/></Sizer>
  <StaticText name="status" flag="8432"/>
</Panel>
<Grid><Get value="cities"/><Set row="10" col="3"/><Label value="Id Name Country"/>
  <Change act="set" value="$id *name *country"/></Grid>
<Data><SetFun to="0" value="L"/><SetFun to="1" value="10"/><Fun act="setlimit"/></Data>
<Act><Load value="CityCount"/></Act>
<Data><SetFun to="0" value="S"/><Fun act="setlimit" to="$lim"/></Data>
<Act><Load value="CityShow"/></Act>
<Object><Enable set="first" value="1"/><Enable set="close" value="1"/><Enable set="open" value="0"/></Object>'),
('CityClose', '<Object><Clear type="1"/></Object>
<Object><Enable set="first" value="0"/><Enable set="close" value="0"/><Enable set="open" value="1"/></Object>'),
('CityCount', '<Data><SQL act="select" sql="SELECT GREATEST(COUNT(*), 1) AS n FROM city"/>
  <SetFun to="0" value="M"/><SetFun to="1" instead="%n" value="#1"/><Fun act="setlimit"/></Data>'),
('CityShow', '<Data><SQL act="select" instead="$lim" sql="SELECT id, name, country FROM city ORDER BY id#1"/>
  <SetFun to="0" value="N"/><Fun act="setlimit" to="$pg"/></Data>
<Grid><Get value="cities"/><Change act="list"/></Grid>
<Object><Set type="1" set="page" instead="$pg" value="Page #1"/></Object>'),
('CityNext', '<Act><Load value="CityCount"/></Act>
<Data><SetFun to="0" value="D"/><Fun act="setlimit" to="$lim"/></Data><Act><Load value="CityShow"/></Act>'),
('CityPrev', '<Act><Load value="CityCount"/></Act>
<Data><SetFun to="0" value="U"/><Fun act="setlimit" to="$lim"/></Data><Act><Load value="CityShow"/></Act>'),
('CityFirst', '<Act><Load value="CityCount"/></Act>
<Data><SetFun to="0" value="S"/><Fun act="setlimit" to="$lim"/></Data><Act><Load value="CityShow"/></Act>'),
('CityPick', '<Grid><Change act="back"/></Grid>'),
('CityAdd', '<Object><Update type="1"/></Object>
<Data><Check A="*name" comp="==" B="" do="incomplete"/><Check A="*country" comp="==" B="" do="incomplete"/>
  <incomplete><Act><Message title="Add" message="A city needs a name and a country."/><Return value="1"/></Act></incomplete>
  <SQL act="add" instead="*name *country" sql="INSERT INTO city (name, country) VALUES (''#1'', ''#2'')" err="refused"/>
  <refused><Data><SQL act="select" sql="SHOW ERRORS" err="unknown"/>
      <unknown><Act><Message title="Add" message="The city was not added, and the server gave no reason."/><Return value="1"/></Act></unknown></Data>
    <Object><Set type="1" set="status" instead="%Message" value="Not added: #1"/></Object>
    <Act><Message title="Add" message="The city was not added: the server refused it, for the reason shown below the list."/><Return value="1"/></Act></refused></Data>
<Act><Clear value="TextCtrl"/></Act>
<Object><Set type="1" set="status" value=""/></Object>
<Act><Load value="CityCount"/></Act>
<Data><SetFun to="0" value="E"/><Fun act="setlimit" to="$lim"/></Data>
<Act><Load value="CityShow"/></Act>'),
('CityDelete', '<Grid><Get value="cities"/><IsSelect to="$sel"/></Grid>
<Data><Check A="$sel" comp="==" B="1" else="none"/>
  <none><Act><Message title="Delete" message="Click the city to delete in the list first."/><Return value="1"/></Act></none>
  <SQL act="query" instead="$id" sql="DELETE FROM city WHERE id = ''#1''" err="gone"/>
  <gone><Act><Message title="Delete" message="The city was no longer there: another program had deleted it."/></Act></gone>
  <SetFun to="0" value="N"/><Fun act="setlimit" to="$pg"/></Data>
<Act><Load value="CityCount"/></Act>
<Data><SetFun to="0" value="E"/><Fun act="setlimit"/>
  <SetFun to="0" value="G"/><SetFun to="1" instead="$pg" value="#1"/><Fun act="setlimit" to="$lim"/></Data>
<Act><Load value="CityShow"/></Act>')
ON DUPLICATE KEY UPDATE content = IF(MD5(content) IN (
  '558fbbcb9c1e5abe7b67d6218b4d361e', '419ac0b61beca65983c3921b316cff7a',
  '05139345dabca711b95a212075bbdef8', 'cc3b85fc2780c5ee24877c1d4f3a0a35',
  '9f3d0269d8d0e402b8545c93114414a7', 'a64f2b5241a5cb7eb947804b699610fa',
  '4309076c6d77e0ae85f9d8ff9ea1ac47', 'a3d4b9a440681ae5d7e14c37ac272072',
  'eb3df0e73e4623a46154d74918765824', '0fc61d38262be93454ae4fffa8343444',
  'a17b396cf38ebef87422062b105578f4', 'cc58591e529eac97fbe0d582e7228807',
  'e01c2b5a0809cfab71a5ecdb2500524f', 'b641c28a1901c8fffcce948cfd6d9ef5',
  'fd10eceffafb78caed0510f13e598d70', 'a0db5f8be32bfcb57c0b18fdaad8f7ae'),
  VALUES(content), content);
