-- ulvar46275903.sql - run after every connection: makes the script table,
-- a small table of cities and the demo scripts when they are missing, and
-- leaves existing rows alone.
CREATE TABLE IF NOT EXISTS config (
  name VARCHAR(190) COLLATE utf8mb4_bin NOT NULL PRIMARY KEY,
  content MEDIUMTEXT
) CHARACTER SET utf8mb4;

CREATE TABLE IF NOT EXISTS city (
  id INT AUTO_INCREMENT PRIMARY KEY,
  name VARCHAR(40),
  country VARCHAR(40)
) CHARACTER SET utf8mb4;

-- The sample rows go in once, together with the scripts.
INSERT INTO city (name, country)
SELECT name, country FROM (
  SELECT 'Oslo' AS name, 'NO' AS country UNION ALL SELECT 'Lyon', 'FR'
  UNION ALL SELECT 'Graz', 'AT' UNION ALL SELECT 'Porto', 'PT'
  UNION ALL SELECT 'Turku', 'FI' UNION ALL SELECT 'Gent', 'BE'
  UNION ALL SELECT 'Cork', 'IE') AS seed
WHERE NOT EXISTS (SELECT 1 FROM config WHERE name = 'Login');

-- CityCount turns the number of rows into the number of pages; an empty
-- table still has its one (empty) page. After a delete, "E" and then "G"
-- with the page text "page/pages" that "N" gave before (its number is read
-- up to the slash) keep the page when it still exists and go to the last
-- one when it does not. A grid that shows a page is always filled from the
-- table anew, and the refill clears its selection, so nothing stale can be
-- selected and deleted again.
INSERT IGNORE INTO config (name, content) VALUES
('Ini', '<Act><SetTitle title="Kestrum demo: cities"/><SetSize width="640" height="460"/></Act>'),
('Login',
'<MenuBar><MainMenu><set title="File"/>
  <Menu title="First page" name="first" run="CityFirst"/><Menu title="Close" name="close" run="CityClose"/>
</MainMenu></MenuBar>
<Panel>
  <Sizer><set orient="4"/>
    <StaticText title="Name" flag="2288"/><TextCtrl name="name" flag="240"/>
    <StaticText title="Country" flag="2288"/><TextCtrl name="country" flag="240"/>
    <Button name="add" title="Add" run="CityAdd" flag="240"/><Button name="del" title="Delete" run="CityDelete" flag="240"/></Sizer>
  <Grid name="cities" run="CityPick" proportion="1" flag="8432"/>
  <Sizer><set orient="4"/><Button name="prev" title="Prev" run="CityPrev" flag="240"/>
    <Button name="next" title="Next" run="CityNext" flag="240"/><StaticText name="page" title="-" flag="2288"/></Sizer>
</Panel>
<Grid><Get value="cities"/><Set row="3" col="3"/><Label value="Id Name Country"/>
  <Change act="set" value="$id *name *country"/></Grid>
<Data><SetFun to="0" value="L"/><SetFun to="1" value="3"/><Fun act="setlimit"/></Data>
<Act><Load value="CityCount"/></Act>
<Data><SetFun to="0" value="S"/><Fun act="setlimit" to="$lim"/></Data>
<Act><Load value="CityShow"/></Act>'),
('CityCount', '<Data><SQL act="select" sql="SELECT GREATEST(COUNT(*), 1) AS n FROM city"/>
  <SetFun to="0" value="M"/><SetFun to="1" instead="%n" value="#1"/><Fun act="setlimit"/></Data>'),
('CityShow', '<Data><SQL act="select" instead="$lim" sql="SELECT id, name, country FROM city ORDER BY id#1"/>
  <SetFun to="0" value="N"/><Fun act="setlimit" to="$pg"/></Data>
<Grid><Get value="cities"/><Change act="list"/></Grid>
<Object><Set type="1" set="page" instead="$pg" value="Page #1"/></Object>'),
('CityNext', '<Data><SetFun to="0" value="D"/><Fun act="setlimit" to="$lim"/></Data><Act><Load value="CityShow"/></Act>'),
('CityPrev', '<Data><SetFun to="0" value="U"/><Fun act="setlimit" to="$lim"/></Data><Act><Load value="CityShow"/></Act>'),
('CityFirst', '<Data><SetFun to="0" value="S"/><Fun act="setlimit" to="$lim"/></Data><Act><Load value="CityShow"/></Act>'),
('CityPick', '<Grid><Change act="back"/></Grid>'),
('CityAdd', '<Object><Update type="1"/></Object>
<Data><SQL act="add" instead="*name *country" sql="INSERT INTO city (name, country) VALUES (''#1'', ''#2'')" err="refused"/>
  <refused><Data><SQL act="select" sql="SHOW ERRORS" err="unknown"/>
      <unknown><Act><Message title="Add" message="The city was not added."/><Return value="1"/></Act></unknown>
      <Show value="%Message"/></Data>
    <Act><Return value="1"/></Act></refused></Data>
<Act><Load value="CityCount"/></Act>
<Data><SetFun to="0" value="E"/><Fun act="setlimit" to="$lim"/></Data>
<Act><Load value="CityShow"/></Act>'),
('CityDelete', '<Grid><Get value="cities"/><IsSelect to="$sel"/></Grid>
<Data><Check A="$sel" comp="==" B="1" else="none"/><none><Act><Return value="1"/></Act></none>
  <SQL act="query" instead="$id" sql="DELETE FROM city WHERE id = ''#1''"/>
  <SetFun to="0" value="N"/><Fun act="setlimit" to="$pg"/></Data>
<Act><Load value="CityCount"/></Act>
<Data><SetFun to="0" value="E"/><Fun act="setlimit"/>
  <SetFun to="0" value="G"/><SetFun to="1" instead="$pg" value="#1"/><Fun act="setlimit" to="$lim"/></Data>
<Act><Load value="CityShow"/></Act>'),
('CityClose', '<Object><Clear type="1"/><Clear type="0"/></Object>');
