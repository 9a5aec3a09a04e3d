// The local cache of query answers of the plain web data source.
#include "TestGateway.h"
#include "TempDir.h"

#include <gtest/gtest.h>

TEST(WebQueryCacheGateway, RepeatedQueriesComeFromTheCacheUntilTheTableChanges)
{
    DatabaseGuard db;
    TempDir folder;
    TestGateway &gateway = TestGateway::instance();
    auto source = gateway.plainSource(db.name());
    ASSERT_TRUE(source->Execute("CREATE TABLE T (Id INT, Nombre VARCHAR(10))"));
    ASSERT_TRUE(source->Execute("INSERT INTO T VALUES (1, 'a')"));
    // With caching still off, no hits have been counted and the ratio is 0.
    EXPECT_EQ(source->CacheRatio(), 0);

    // The cache file is placed in the temporary folder before caching is switched on.
    source->cCacheDB = folder.file("cache.db");
    ASSERT_TRUE(source->SetCachedQueries(true));
    const std::string select = "SELECT Id, Nombre FROM T";
    EXPECT_EQ(source->QueryArray(select), (Rows{{Value(1.0), Value("a")}}));
    const int requests = gateway.requestCount(db.name());
    EXPECT_EQ(source->QueryArray(select), (Rows{{Value(1.0), Value("a")}}));
    EXPECT_EQ(gateway.requestCount(db.name()), requests);  // answered from the cache
    // One of the two identical queries was answered from the cache, giving 1 of 2, or 50.
    EXPECT_EQ(source->CacheRatio(), 50);

    // An UPDATE of the table drops its answers.
    ASSERT_TRUE(source->Execute("UPDATE T SET Nombre = 'b'"));
    EXPECT_EQ(source->QueryArray(select), (Rows{{Value(1.0), Value("b")}}));
    // Two requests: one for the UPDATE, and one for the select, whose cached answer the UPDATE
    // dropped.
    EXPECT_EQ(gateway.requestCount(db.name()), requests + 2);
    ASSERT_TRUE(source->Execute("INSERT INTO T (Id, Nombre) VALUES (2, 'c')"));
    EXPECT_EQ(source->QueryArray(select).size(), 2u);

    // An expired answer is asked again.
    source->nCacheTTL = -1;
    const int before = gateway.requestCount(db.name());
    source->QueryArray(select);
    EXPECT_EQ(gateway.requestCount(db.name()), before + 1);

    EXPECT_TRUE(source->Disconnect());
    // Disconnect also switches the cache off.
    EXPECT_FALSE(source->lCachedQueries());
}

TEST(WebQueryCacheGateway, NeverForTheScannerClient)
{
    TMurvexDataSource client;
    // This client type refuses caching, and the flag stays off.
    EXPECT_FALSE(client.SetCachedQueries(true));
    EXPECT_FALSE(client.lCachedQueries());
}
